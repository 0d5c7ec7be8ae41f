/*
 * Works out the kind of a questionnaire row from two of its columns and empties the columns that
 * belong to the other kind. AnketKindOf yields one of four kinds, AnketTypeLetter folds them to
 * two letters, and OtherKindAnketFields picks a column list by that letter, so the clearing kinds
 * share the lists of the plain ones. ClearOtherKindFields runs this chain on the current row; the
 * remaining functions keep no state.
 */
#include "editing/window/AnketRules.h"

#include "core/data/DataSet.h"

#include <algorithm>

namespace {

// The depository's own code: an order to it names the participant itself.
const QString kDepositoryCode = QStringLiteral("KVB000000000");

// Answers False and leaves text as it was when the dataset has no such column.
// ClearOtherKindFields ignores the answer and goes on with an empty string.
bool FieldText_AnketRules(const TDataSet& dataSet, const QString& name, QString& text)
{
    const TField* field = dataSet.FindField(name);
    if (!field)
        return false;
    text = field->AsString();
    return true;
}

} // namespace

TAnketType AnketKindOf(const QString& F_OR_P, const QString& clr_client_member)
{
    const bool juri = F_OR_P == QLatin1String("J");
    if (clr_client_member == QLatin1String("Y"))
        return juri ? atJuriClr : atPhysClr;
    return juri ? atJuri : atPhys;
}

QString AnketTypeLetter(TAnketType type)
{
    return type == atJuri || type == atJuriClr ? QStringLiteral("J") : QStringLiteral("I");
}

bool IsClearingAnketType(TAnketType type)
{
    return type == atJuriClr || type == atPhysClr;
}

const QStringList& IndividualAnketFields()
{
    static const QStringList fields{QStringLiteral("DOCUM_TYPE"), QStringLiteral("DOCUM_SER"),
                                    QStringLiteral("RAT_O_DATE"), QStringLiteral("WHO_R_OUT")};
    return fields;
}

const QStringList& LegalEntityAnketFields()
{
    static const QStringList fields{QStringLiteral("LATIN_NAME"), QStringLiteral("OWN_BIC"),
                                    QStringLiteral("SECTOR_C"),   QStringLiteral("REGISTR_C"),
                                    QStringLiteral("REGIST_ORG"), QStringLiteral("SWIFT"),
                                    QStringLiteral("LICENSE_N"),  QStringLiteral("LICENSE_D"),
                                    QStringLiteral("LICENSE_O"),  QStringLiteral("CLIENT_TYP"),
                                    QStringLiteral("ORG_FORM")};
    return fields;
}

const QStringList& OtherKindAnketFields(TAnketType type)
{
    return AnketTypeLetter(type) == QLatin1String("J") ? IndividualAnketFields() : LegalEntityAnketFields();
}

void ClearOtherKindFields(TDataSet& ankets)
{
    if (ankets.IsEmpty())
        return;
    QString kind;
    QString clearing;
    FieldText_AnketRules(ankets, QStringLiteral("F_OR_P"), kind);
    FieldText_AnketRules(ankets, QStringLiteral("clr_client_member"), clearing);
    // With F_OR_P "J" and clr_client_member "Y" the kind is atJuriClr and its letter "J", so
    // DOCUM_TYPE, DOCUM_SER, RAT_O_DATE and WHO_R_OUT are emptied.
    for (const QString& name : OtherKindAnketFields(AnketKindOf(kind, clearing))) {
        TField* field = ankets.FindField(name);
        // Empty dates are NULL like any other empty value.
        if (!field || field->IsNull())
            continue;
        // Happens at most once, before the first column is emptied; a row already in edit or
        // insert keeps its state. Posting is left to the caller.
        if (ankets.State() == dsBrowse)
            ankets.Edit();
        field->Clear();
    }
}

TAnketPersonType EditorPersonType(const QString& receiver, TAnketPersonType asked)
{
    return receiver != kDepositoryCode ? ptSubDeposit : asked;
}

const QString& AnketCodeChars()
{
    static const QString chars =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");
    return chars;
}

bool IsValidAnketCode(const QString& code)
{
    // The comparison is exact: "AB-1" passes, "AB 1" fails at the space.
    return std::all_of(code.cbegin(), code.cend(), [](QChar ch) { return AnketCodeChars().contains(ch); });
}

QString AnketCodeCharsMessage()
{
    return QStringLiteral("Значения поля \"Код анкеты\" может содержать только следующие символы,\r") + AnketCodeChars();
}
