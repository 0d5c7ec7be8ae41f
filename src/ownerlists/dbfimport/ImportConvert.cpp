/*
 * Turns the rows read from a client's dbf file into rows of the staging dataset. Run walks the
 * source once; for each row it copies the bound fields through CopyField and, for the depository's
 * file, recodes the country while copying and the security class and category once the whole row
 * is filled. The recoding functions keep no state of their own, and Run gets the country look-up
 * as a function from its caller.
 */
#include "ownerlists/dbfimport/ImportConvert.h"

#include "core/ProgressService.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"


#include <cmath>

namespace {

// A position past the end gives a null QChar, which equals none of the letters compared below, so
// empty or short text falls through to the default.
QChar LetterAt(const QString& text, int at)
{
    return at < text.size() ? text.at(at).toLower() : QChar();
}

// The source field's value as the target takes it.
void CopyField(const TDataSet& source, const TField& from, TField& to)
{
    if (!IsStringFieldType(to.DataType()) && to.DataType() != ftWideString) {
        to.SetValue(from.IsNull() ? QVariant() : from.Value());
        return;
    }
    // A number goes as the file writes it, not as a float prints.
    QString text = from.AsString();
    if (const auto* table = dynamic_cast<const TDbfTable*>(&source); table && IsNumericFieldType(from.DataType()))
        text = QString::fromLatin1(table->RawFieldText(from.FieldName())).trimmed();
    // A target of size 0 sets no limit. With a target of 3 and a source of 5, "ABCDE" is stored as
    // "ABC".
    if (to.Size() > 0 && to.Size() != from.Size())
        text = text.left(to.Size());
    to.SetValue(text);
}

} // namespace

QString DpoSecurityClass(const QString& text)
{
    const QChar first = LetterAt(text.trimmed(), 0);
    if (first == QChar(0x0430)) // а
        return QStringLiteral("SHAR");
    if (first == QChar(0x043E)) // о
        return QStringLiteral("BOND");
    if (first == QChar(0x043F)) // п
        return QStringLiteral("MFUN");
    return text;
}

QString DpoSecurityCategory(const QString& text, const QString& securityClass)
{
    if (securityClass != QLatin1String("SHAR"))
        return {};
    // "АО" gives "о" and so ORDN, "ап" gives "п" and so PREF; a single letter has no second one
    // and comes back unchanged.
    const QChar second = LetterAt(text.trimmed(), 1);
    if (second == QChar(0x043E))
        return QStringLiteral("ORDN");
    if (second == QChar(0x043F))
        return QStringLiteral("PREF");
    return text;
}

QString CountryA3Of(const QString& code)
{
    const QVariant value =
        GetCachedParamValue(QStringLiteral("select country_code_a3 from countries where country_code = :P0"), code);
    return value.isNull() ? QStringLiteral("-1") : value.toString().trimmed();
}

void TImportConversion::Run(TDataSet& source, TDataSet& staging) const
{
    const int count = qMax(1, source.RecordCount());
    int row = 0;
    for (source.First(); !source.Eof(); source.Next()) {
        // With 200 rows, row 0 shows ceil(0.5) = 1 percent and row 10 ceil(5.5) = 6.
        if (row % 10 == 0)
            ShowProgressWindow(int(std::ceil(100.0 * (row + 1) / count)), QStringLiteral("Преобразование данных"));
        ++row;
        staging.Append();
        for (const QString& pair : mapping) {
            const qsizetype at = pair.indexOf(QLatin1Char('='));
            TField* to = staging.FindField(pair.left(at));
            const TField* from = source.FindField(pair.mid(at + 1));
            if (!to || !from)
                continue;
            try {
                CopyField(source, *from, *to);
                if (!dbfFromDpo)
                    continue;
                const QString name = to->FieldName();
                if (name.compare(QLatin1String("PCOUNTRY"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("Country"), Qt::CaseInsensitive) == 0) {
                    // The code is read back from the staging field, so after any cut to its width;
                    // "-1" leaves the copied text in place.
                    const QString a3 = countryA3 ? countryA3(to->AsString().trimmed()) : QStringLiteral("-1");
                    if (a3 != QLatin1String("-1"))
                        to->SetValue(a3);
                }
            } catch (const std::exception&) {
                // The field stays as it was; the row goes on.
            }
        }
        if (dbfFromDpo) {
            // The category depends on the class as recoded, whatever the binding's order.
            TField* securityClass = staging.FindField(QStringLiteral("sec_class"));
            if (securityClass && !securityClass->IsNull())
                securityClass->SetValue(DpoSecurityClass(securityClass->AsString()));
            if (TField* category = staging.FindField(QStringLiteral("sec_cat"))) {
                // An empty result is stored as null. Any class but SHAR, a missing class field
                // included, clears the category this way.
                const QString recoded = DpoSecurityCategory(category->AsString(),
                                                            securityClass ? securityClass->AsString() : QString());
                category->SetValue(recoded.isEmpty() ? QVariant() : QVariant(recoded));
            }
        }
        staging.Post();
    }
}
