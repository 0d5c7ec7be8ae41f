#pragma once

#include "directories/items/AnketaForms.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TDataSet;

// The rules of the editors of the participant's clients, their depo accounts
// and sections, apart from their widgets.

// How the participant editor shows a row: a client or investor (IS_CLIENT
// "Y") with the clearing and contract panels, else a deponent without them.
struct TDeponentMode
{
    bool client = false;
    QString caption;
    QString codeLabel;
    QString anketButton;
};
TDeponentMode DeponentModeOf(const QString& isClient);

extern const QString sClrClientCodeCaption;
// The refusal of a second row with the same code, naming it.
QString DeponentKeyErrorText(const QString& personCode);
// Why the participant row cannot be saved, empty when it can: an empty code
// (named by its label's caption), a code another row holds (keyUnique False),
// and above both a ticked clearing-member box without the member's code.
QString DeponentValidText(const QString& personCode, const QString& codeCaption, bool keyUnique, bool clrTicked,
                          const QString& clrCode);

// The person kinds offered when a row has none, in the order offered, and
// the code stored for the chosen one (empty for no choice).
extern const QString sChoosePersonKindTitle;
QStringList PersonKindVariants();
QString PersonKindOfChoice(int index);
// The questionnaire of the kind: a legal entity for "J", else a natural person.
TAnketType AnketKindOfPerson(const QString& fOrP);

// The managing attorney may be chosen only for an account of type "S".
bool ManagingAttorneyAllowed(const QString& accountType);

extern const QString sAccountSectionsNeedCode;
extern const QString sSectionPayAccountsNeedCode;
extern const QString sSubSectionOnlyFromList;

// The dependent directory filters: the sections of an account and the bank
// accounts of a section.
QString AccountSectionsParentValue(const QString& personCode, const QString& accountCode);
QString SectionPayAccountsParentValue(const QString& personCode, const QString& accountCode,
                                      const QString& sectionCode);

// Deletes every row of the dataset whose fields (names separated by ";")
// hold the values, letter case ignored; answers how many.
int DeleteMatchingRows(TDataSet& rows, const QString& fields, const QVariantList& values);

// The client's own code (self_code) of a client person id; empty when none.
QString ClientSelfCodeOfPerson(const QSqlDatabase& db, const QVariant& personId);
// The person id of the client with that own code; NULL when none.
QVariant ClientPersonIdOfSelfCode(const QSqlDatabase& db, const QString& selfCode);
// Links the participant's section (its own code, the account and the section
// code) to the client of personId at once, outside any batch; a failure
// raises Exception with the database's text.
void LinkKRVHSection(const QSqlDatabase& db, const QString& personId, const QString& ownCode,
                     const QString& accountCode, const QString& sectionCode);
