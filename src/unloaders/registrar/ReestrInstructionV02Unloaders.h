#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

// The second edition of the instruction to deliver (INSTRUCTION_TO_DELIVER_V02),
// the transit document of the central depository's nominee account: the
// first edition's body row in pg_InstToDeliver with its persons, based-on
// documents and owners, and from FCDR_13_01 on the second edition's issuer
// and any number of encumbrances (table block_type) with their pledgees'
// registration documents (table pg_ident_docs). Every version from
// FCDR_13_01 on writes and reads the encumbrances alike; a version's class
// only names its version.
class T4REESTR39vFCDR_12_02Unloder : public TCustomReestrDocUnloader
{
public:
    explicit T4REESTR39vFCDR_12_02Unloder(const TUnloaderRegistration& registration);

    // The base copy, then the owners under new ids of the counter the load
    // numbers them by.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void LoadBody() override;
    void SaveBody() override;

    // The encumbrances of the source transit version with their pledgees'
    // documents, under new ids, for the destination; the copied documents
    // belong to the copied encumbrances.
    void CopyBlockTypes(int sourceId, int destinationId);
};

class T4REESTR39vFCDR_13_01Unloder : public T4REESTR39vFCDR_12_02Unloder
{
public:
    using T4REESTR39vFCDR_12_02Unloder::T4REESTR39vFCDR_12_02Unloder;

    // The FCDR_12_02 copy and the encumbrances.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void LoadIssuer(xmlNodePtr issuer) override;
    void SaveIssuer() override;
    // One block_type row per block_type child of the transaction, in
    // document order, in place of the base's single block in the body row.
    void LoadBlockType(xmlNodePtr transaction) override;

private:
    // One encumbrance: its row, the pledgee's account and the pledgee, and
    // the pledgee's registration documents.
    void LoadBlockTypeElement(xmlNodePtr blockType);
};

class T4REESTR39vFCDR_17_02Unloder : public T4REESTR39vFCDR_13_01Unloder
{
public:
    using T4REESTR39vFCDR_13_01Unloder::T4REESTR39vFCDR_13_01Unloder;
};
