#pragma once

#include "unloaders/iso/ISODocumentUnloader.h"

// The withholding-tax change instruction: replaces the beneficiary and the
// withholding-tax rate of an earlier disclosure. Its body is one row of
// tax_deduction_change_order, its intermediaries rows of
// beneficiary_order_intermediaries and the documents it refers to rows of
// tax_deduction_change_order_docs.
class T653_N_Unloader : public TISONotificationUnloader
{
public:
    explicit T653_N_Unloader(const TUnloaderRegistration& registration);

protected:
    // The option is a number (three characters, element Nb) or a code (four,
    // element Cd): a file read fills the column from whichever it holds; a
    // document written gets both and FinishXML keeps the one that fits.
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override;
    // The option element that does not fit its value goes, and so does a
    // security identification that would hold only its fixed type.
    void FinishXML(TXMLDocHelper& doc, bool forPrint) override;
    // The print form ends with the signer, the section type and the quantity in words.
    void AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int docId) override;
};

// The description of the type of the section of the instruction's body; empty
// when the body, its section or the section's type is not found.
QString CA334SectionTypeName(int docId);
