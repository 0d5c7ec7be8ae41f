/*
 * Builds file names in two ways: by completing a typed name with an extension, and by filling the
 * template of a file type with counter, date and caller values. The second reads the template
 * first, since the template decides whether a counter value is taken at all.
 */
#include "documents/signer/FileNameProviders.h"

#include "core/Clock.h"
#include "core/locks/CounterList.h"
#include "documents/files/StoredFiles.h"
#include "documents/reference/ReferenceQuery.h"

#include <array>

namespace {

QString LastDigits(const QString& value, int count)
{
    // Cuts from the left or pads with zeros: "123" to 2 gives "23", "7" to 4 gives "0007".
    return value.right(count).rightJustified(count, QLatin1Char('0'));
}

} // namespace

QString TFileNameProvider::GetFileName(const QString& userFileName, const QString& defaultExtension)
{
    if (userFileName.isEmpty())
        return QString();
    // A dot counts only after the last slash: "a.b/file" still gets the extension. Without a slash
    // the position is -1, so a dot anywhere counts.
    const qsizetype slash = userFileName.lastIndexOf(QLatin1Char('/'));
    if (userFileName.lastIndexOf(QLatin1Char('.')) > slash)
        return userFileName;
    if (defaultExtension.isEmpty())
        return userFileName;
    return userFileName + (defaultExtension.startsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."))
           + defaultExtension;
}

QString TTypedFileNameProvider::GetNextFileName(const QString& fileType, const QString& firstChar,
                                                const QString& originalExt, const QString& orderCode)
{
    QString name = FirstText(QStringLiteral("select file_name_template from file_types where file_type = :P0"),
                             {fileType});
    if (name.isEmpty())
        return QString();
    QString counter;
    for (const char* token : {":n:", ":n4:", ":n6:"})
        if (name.contains(QLatin1String(token))) {
            // Taken once even when the template has several number tokens, so they all show the
            // same value.
            counter = GetCounterList()->GetCounter(fileType);
            break;
        }
    const QDate today = Clock::now().date();
    const std::array<std::pair<const char*, QString>, 10> tokens = {{
        {":n:", LastDigits(counter, 2)},
        {":n4:", LastDigits(counter, 4)},
        {":n6:", LastDigits(counter, 6)},
        {":dd:", today.toString(QStringLiteral("dd"))},
        {":c:", firstChar},
        {":ot:", orderCode},
        {":m:", QString::number(today.month(), 16).toUpper()},
        {":mm:", QString::number(today.month())},
        {":yy:", today.toString(QStringLiteral("yy"))},
        {".*", originalExt.left(4)},
    }};
    // Tokens are replaced one after another, so a value put in early is searched again for the
    // later tokens. With ".xlsx" as the original extension, ".*" becomes ".xls".
    for (const auto& [token, value] : tokens)
        name.replace(QLatin1String(token), value);
    return name;
}

QString TTypedFileNameProvider::GetTempDir()
{
    return StoreTempDir();
}
