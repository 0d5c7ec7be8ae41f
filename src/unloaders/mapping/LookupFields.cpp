/*
 * Writes XML values that a row does not hold ready-made and splits composed texts back into
 * columns on loading. The lookup and static kinds write but load as NULL. The account and security
 * kinds join several values into one element text on writing and, on loading, split that text at a
 * separator and keep the part their index or mode selects. Absent parts load as NULL, and the
 * writers check for an empty result before they touch the tree, because WriteValue and
 * WriteElementText create missing elements.
 */
#include "unloaders/mapping/LookupFields.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"

namespace {

// Part n (from 0) of the text split at the separator, empty parts kept; an
// absent part is empty; cut to maxLength when it is above 0.
QString TextPart(const QString& text, QChar separator, int n, int maxLength)
{
    // Keeping empty parts makes the indexes stable: "A1/KRZD/S2" gives "A1", "KRZD", "S2", so the
    // section is part 2, and "A1" alone has no part 2.
    const QStringList parts = text.split(separator);
    const QString part = n >= 0 && n < parts.size() ? parts[n] : QString();
    return maxLength > 0 ? part.left(maxLength) : part;
}

QVariant NullIfEmpty(const QString& text)
{
    // An invalid QVariant stands for NULL, so a missing part is not stored as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString RowText(const TDataSet& row, const QString& column)
{
    return row.FieldByName(column).AsString();
}

// The account, "/KRZD/" and the section, or the account alone; empty without an account.
QString ComposedAccount(const TDataSet& row, const QString& accountField, const QString& sectionField)
{
    const QString account = RowText(row, accountField);
    // A section without an account yields nothing, so no text starts with "/KRZD/".
    if (account.isEmpty())
        return QString();
    const QString section = RowText(row, sectionField);
    return section.isEmpty() ? account : account + QStringLiteral("/KRZD/") + section;
}

} // namespace

// --- TXMLLookupField ---

TXMLLookupField::TXMLLookupField(TXMLDocHelper* doc, QStringList paramFields, QString sql, QString xmlPath)
    : TXMLField(doc, 0, std::move(xmlPath), QString()), FSQL(std::move(sql)), FParamFields(std::move(paramFields))
{
}

// Differs from the constructor above by one QString right after the document; the attribute name
// comes before the parameter list, the path stays last.
TXMLLookupField::TXMLLookupField(TXMLDocHelper* doc, QString attrName, QStringList paramFields, QString sql,
                                 QString xmlPath)
    : TXMLField(doc, 0, std::move(attrName), std::move(xmlPath), QString())
    , FSQL(std::move(sql))
    , FParamFields(std::move(paramFields))
{
}

QVariant TXMLLookupField::GetXMLValue(int, _xmlNode*)
{
    return QVariant();
}

void TXMLLookupField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    // The row's values are bound, never written into the statement.
    TKVBQuery query(ThreadDU().prior());
    query.SetSQLText(FSQL);
    // Parameters pair with columns by position, so the order of FParamFields must follow the order
    // in the statement. The shorter of the two lists ends the loop.
    for (int i = 0; i < FParamFields.size() && i < query.Params().Count(); ++i)
        query.Params()[i].Value = row.FieldByName(FParamFields[i]).Value();
    query.Open();
    if (query.Eof())
        return;
    const QVariant value = query.Fields(0).Value();
    // Tested before WriteValue, which would otherwise create the element for a NULL result. The
    // typed value serves an attribute, the text serves an element.
    if (value.isValid() && !value.isNull())
        WriteValue(node, value, query.Fields(0).AsString());
}

// --- TXMLStaticField ---

TXMLStaticField::TXMLStaticField(TXMLDocHelper* doc, QVariant value, QString xmlPath)
    : TXMLField(doc, 0, std::move(xmlPath), QString()), FValue(std::move(value))
{
}

QVariant TXMLStaticField::GetXMLValue(int, _xmlNode*)
{
    return QVariant();
}

void TXMLStaticField::WriteXML(const TDataSet&, _xmlNode* node)
{
    // The row is ignored: the same text goes out for every row the mapping writes.
    if (FValue.isValid() && !FValue.isNull())
        WriteElementText(node, MappedValueText(FValue));
}

// --- TAccountField ---

TAccountField::TAccountField(TXMLDocHelper* doc, int maxLength, int partIndex, QString sectionField,
                             QString accountField, QString xmlPath, QString fieldName)
    : TStringField(doc, maxLength, std::move(xmlPath), std::move(fieldName))
    , FPartIndex(partIndex)
    , FSectionField(std::move(sectionField))
    , FAccountField(std::move(accountField))
{
}

QVariant TAccountField::GetXMLValue(int, _xmlNode* node)
{
    // Read uncut, because FMaxLength limits the chosen part and not the whole text: with a limit
    // of 12, cutting "123456789012/KRZD/S2" first would lose the section.
    return NullIfEmpty(TextPart(ReadText(node, false), QLatin1Char('/'), FPartIndex, FMaxLength));
}

void TAccountField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    // FPartIndex plays no role here. Fields sharing a path write identical text, so their order
    // does not matter.
    const QString value = ComposedAccount(row, FAccountField, FSectionField);
    if (!value.isEmpty())
        WriteElementText(node, value);
}

// --- TAccountWithSectionIdField ---

TAccountWithSectionIdField::TAccountWithSectionIdField(TXMLDocHelper* doc, int maxLength, int mode,
                                                       QString sectionIdField, QString sectionField,
                                                       QString accountField, QString xmlPath, QString fieldName)
    : TStringField(doc, maxLength, std::move(xmlPath), std::move(fieldName))
    , FMode(mode)
    , FSectionIdField(std::move(sectionIdField))
    , FSectionField(std::move(sectionField))
    , FAccountField(std::move(accountField))
{
}

QVariant TAccountWithSectionIdField::GetXMLValue(int, _xmlNode* node)
{
    // A section id is 8 characters or fewer; an account is longer.
    constexpr int SectionIdLength = 8;
    const QString text = ReadText(node, false);
    switch (FMode) {
    case 0: {
        // Part 0 may be an account or a section id, and its length decides: "123456789012" loads
        // here, while "AB12" is left to mode 2. An empty text has length 0 and gives NULL too.
        const QString account = TextPart(text, QLatin1Char('/'), 0, FMaxLength);
        return account.size() <= SectionIdLength ? QVariant() : QVariant(account);
    }
    case 1:
        // Part 1 is the "KRZD" marker, so the section is part 2; a lone account or section id has
        // none and gives NULL.
        return NullIfEmpty(TextPart(text, QLatin1Char('/'), 2, FMaxLength));
    case 2: {
        const QString sectionId = TextPart(text, QLatin1Char('/'), 0, FMaxLength);
        // The reverse of mode 0's length test, so one part 0 is not loaded into both columns when
        // neither field cuts it.
        return sectionId.size() > SectionIdLength ? QVariant() : NullIfEmpty(sectionId);
    }
    default:
        return QVariant();
    }
}

void TAccountWithSectionIdField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    QString value = ComposedAccount(row, FAccountField, FSectionField);
    // The section id is a fallback: a row with both an account and a section id writes the
    // account, and the id is not in the XML.
    if (value.isEmpty())
        value = RowText(row, FSectionIdField);
    if (!value.isEmpty())
        WriteElementText(node, value);
}

// --- TSecurityField ---

TSecurityField::TSecurityField(TXMLDocHelper* doc, int maxLength, int partIndex, QString xmlPath, QString fieldName)
    : TStringField(doc, maxLength, std::move(xmlPath), std::move(fieldName)), FPartIndex(partIndex)
{
}

QVariant TSecurityField::GetXMLValue(int, _xmlNode* node)
{
    // The three "#" of the separator leave two empty parts between: "ABC###Name" splits into
    // "ABC", "", "", "Name", so the code is part 0 and the short name part 3. A name that itself
    // holds "#" loads up to that character.
    return NullIfEmpty(TextPart(ReadText(node, false), QLatin1Char('#'), FPartIndex, FMaxLength));
}

void TSecurityField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    const QString code = RowText(row, QStringLiteral("security_code"));
    if (code.isEmpty())
        return;
    // The code is bound: a code with an apostrophe finds its security too.
    const QVariant name = GetParamValue(QStringLiteral("select short_name from securities where security_c = :P0"), {code});
    // Without a name the separator is still written, as in "ABC###"; part 0 then loads as usual
    // and part 3 is empty, so NULL.
    WriteElementText(node, code + QStringLiteral("###") + (name.isNull() ? QString() : name.toString()));
}
