#pragma once

#include "documents/codes/ZeltTypesExt.h"

#include <QString>

// What the edit window decides about a document before it shows it: whether
// it may be changed, which of its tool bars are shown and its caption. Plain
// functions of the document's facts, so that they are seen without a window.

// Whether the document opens read-only: not in EDIT, the program working on
// the archive, or the user without the right "CREATE"; otherwise exactly a
// repository document of the second generation. Its refined kind (known once
// the order type is) makes the uneditable ISO orders read-only as well.
bool EditOrderReadOnly(TDocStatus status, bool isArchive, bool canCreate, TDocType kind);
bool EditOrderReadOnlyByKind(bool readOnly, TDocTypeExt refinedKind);

// The tool bars that depend on the document.
struct TEditOrderToolBars
{
    bool trzt = false;       // the transit acceptance: a transit file
    bool spvbRepo = false;   // the basket selection: a deals-info document not yet processed
    bool order = false;      // the currency-control documents: status dsNeedCurrCtrl
    bool repo = false;       // the undo order: a credit deal in default
    bool corpAction = false; // a corporate action
};
// creditDealInDefault is asked only of credit deals (kind dtCrdDead).
TEditOrderToolBars EditOrderToolBars(TDocType kind, TDocStatus status, const QString& orderType,
                                     bool creditDealInDefault);

// " [Только просмотр]" or " [Редактирование]".
QString EditOrderModeText(bool readOnly);

// What the caption is made of: the document parameters and, for some kinds,
// a value read for it.
struct TEditOrderCaptionFacts
{
    TDocType kind = dtUnknown;
    TDocTypeExt refinedKind = dteUnknown;
    QString docNum;
    QString docDate; // as the parameter store keeps it
    QString orderType;
    bool readOnly = false;
    QString reference;       // corporate actions and credit deals: "Reference"
    QString tranzitCaption;  // transit documents: the name of the transit kind
    bool agreed = false;     // transit documents: "AGREED"
    QString orderName;       // second-generation repository documents: order_codes.order_name
    QString anketaType;      // repository questionnaires: rpz2_ankets.anketa_type
};
// The window's caption; an empty text leaves the caption as it was. An order
// of a refined kind the window does not know raises
// "Ошибка неизвестный подтип поручения".
QString EditOrderCaption(const TEditOrderCaptionFacts& facts);
