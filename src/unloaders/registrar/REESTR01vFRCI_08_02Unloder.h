#pragma once

#include "unloaders/registrar/FRCI_08_02Unloder.h"

#include <QSet>

// The transfer instruction for investment fund units of the
// collective-investment registrar format (root INSTRUCTION_TO_DELIVER,
// version FRCI_08_02, body table pg_InstToDeliver): its document layout over
// the format's shared blocks, its block codes, and its chain of consultants.
//
// Consultants are person rows of their own code linked through
// parent_person_dtl_id: a consultant's row points to the row of its higher
// consultant, and the consultant that is nobody's higher one is listed
// directly under consultants, the higher ones nested in it.
class TREESTR01vFRCI_08_02Unloder : public TFRCI_08_02Unloder
{
public:
    explicit TREESTR01vFRCI_08_02Unloder(const TUnloaderRegistration& registration);

protected:
    void LoadBody() override;
    void SaveBody() override;

    // The consultant row with its names and identifiers, then its higher
    // consultant's row, which this row points to; the new person_dtl_id, -1
    // for a null element. Only the consultant's own children are read, so a
    // name or identifier it lacks is never taken from its higher consultant.
    int LoadConsultant(xmlNodePtr consultant);
    // The consultant of the row as the element, its higher consultant nested
    // as higher_consultant; no row, no element. A stored chain that comes back
    // to a row already written stops there.
    void SaveConsultant(xmlNodePtr parent, const QString& elementName, int personDtlId);

private:
    void SaveConsultant(xmlNodePtr parent, const QString& elementName, int personDtlId, QSet<int>& written);
};
