#pragma once

#include "unloaders/creditdeals/CrediDealUnloader.h"

// The credit letter (CREDI_LETTER): a participant's application for
// settlement credit, one row of rc_credi_letter per transit version. The
// formats 1.0 and 2.0 differ in the text of "version" only.
class TCrediLetterUnloader : public TCrediDealUnloader
{
public:
    explicit TCrediLetterUnloader(const TUnloaderRegistration& registration);

    // The letter's row under a new operation reference made for the
    // destination's document; every other column as the source has it (all
    // NULL when the source has no row). A destination version without a
    // transit row raises "Недействительный tranzit_doc_id=%d"; a document the
    // reference cannot be made for, "Недостаточно данных для генерации
    // референса операции!"; nothing is written then.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void SaveBody() override;
    void LoadBody() override;
};

class TCrediLetterUnloader_v2_0 : public TCrediLetterUnloader
{
public:
    explicit TCrediLetterUnloader_v2_0(const TUnloaderRegistration& registration);
};
