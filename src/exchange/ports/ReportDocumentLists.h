#pragma once

// The document manager's check of a received list of the depository's
// documents against those held here, as the receive run asks for it. The
// program installs the document manager's; until then every call fails
// naming what is missing.
class IReportDocumentLists
{
public:
    virtual ~IReportDocumentLists() = default;
    // Checks the list of the report document and records the outcome on it;
    // raises on failure.
    virtual void CheckReportDocumentList(int docId) = 0;
};

// The installed check, or the stand-in that fails.
IReportDocumentLists& ReportDocumentLists();
// Installs the check (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IReportDocumentLists* SetReportDocumentLists(IReportDocumentLists* lists);
