#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

#include <cstdint>

// The extended kind of a document: its kind refined by its order or transit
// type code, by which editors, views and the available actions are chosen.
// Values 0 to 26 stand for the plain kinds of the same number.
enum TDocTypeExt : std::uint8_t {
    dteUnknown, dteOrder, dteReport, dtePattern, dteImport, dteTranzit, dteInfoLetter, dteOwnerListRequest,
    dteNotice, dteNPTI, dteOwnerNotice, dteOLAdvice, dteOLCorpActions, dteReestrReport, dteFiles, dteCrdDead,
    dteSpvbRepo, dteInfoLetterRepo, dteInfoLetterBesp, dteInfoLetterMark, dteRepozit, dteRepozitAnketa,
    dteRepozit2, dteRepozit2Anketa, dteRepozit2Pattern, dteBulletinInfo, dteTaxDisclosureNotification,
    dteSubscrList, dteAgreement, dteStnd, dteVarselDoc, dteVarselReport, dteVarselMark, dteXMLReport,
    dteRedemptionDoc, dteReportWithFormEdit, dteFMQDoc, dteDirection, dteAsAdvice, dteRCI,
    dteRegisterOfShareholders, dteReportDocumentList, dteRepozitReport, dteRepozitDoc, dteRepozitRS012,
    dteExtractForFK, dteAnketaFATCA, dteStndVotingDoc, dteIsoOrderDocument, dteIdentVerifRequestDocument,
    dteIsoUneditableOrderDocument, dteIsoUneditableOrderDocumentWithAdd, dteIsoTranzitAdmiDocument,
    dteTranzitWOForm
};
constexpr std::size_t DocTypeExtCount = dteTranzitWOForm + 1;

// The extended kind of a document of that kind and order type code (column
// order_type_id of its descriptor). No type code leads to dteRCI,
// dteStndVotingDoc or dteIdentVerifRequestDocument.
TDocTypeExt GetDocTypeExt(TDocType kind, const QString& typeCode);
// The same for a stored kind code (read with DocTypeFromCode).
TDocTypeExt GetDocTypeExtByCode(const QString& kindCode, const QString& typeCode);
