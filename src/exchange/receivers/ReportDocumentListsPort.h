#pragma once

// Installs the document manager's check of received lists of sent documents
// as the receive run's port (exchange/ports/ReportDocumentLists.h). The
// program does it once at start-up.
void InstallReportDocumentListsPort();
