/*
 * Pure decisions for the file page, computed from plain arguments without widgets or database, so
 * the page gathers the values and applies the result. The open filter built here has the same
 * caption|mask layout that the save filter search takes apart.
 */
#include "pages/transit/FileDocRules.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

TFileDocButtons FileDocButtons(bool listOpen, bool readOnly, int fileCount)
{
    TFileDocButtons buttons;
    // Adding needs an empty list and removing a filled one, so the two are never enabled together
    // and a document gets at most one file through the buttons.
    buttons.add = listOpen && !readOnly && fileCount == 0;
    buttons.remove = listOpen && !readOnly && fileCount > 0;
    buttons.open = listOpen && fileCount > 0;
    buttons.save = buttons.open;
    return buttons;
}

bool FileDocRootAccepted(const QString& fileType, const QString& rootName)
{
    if (fileType.trimmed() != kExchangeOrderXmlType)
        return true;
    return rootName == QLatin1String("Batch");
}

QString FileDocRootRefusal(const QString& fileName)
{
    return QStringLiteral("Файл \"%1\" неправильной структуры: ожидается, что корневой элемент batch или "
                          "register_of_shareholders")
        .arg(fileName);
}

QString FileDocOpenFilter(const QString& typeName, const QString& allowedExtensions)
{
    return QStringLiteral("%1 (%2)|%2").arg(typeName, allowedExtensions);
}

int FileDocSaveFilterIndex(const QString& filter, const QString& fileName)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QString ext = QFileInfo(fileName).suffix();
    // The filter alternates captions and masks: "A|*.xml;*.xsd|B|*.*" splits into four parts, so
    // two pairs. For "r.XSD" the text "x.XSD" matches the first pair regardless of case and gives
    // 1, while "r.pdf" gives 2.
    const int count = int(parts.size()) / 2;
    for (int i = 0; i < count; ++i) {
        for (const QString& mask : parts.at(2 * i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask.trimmed()),
                                             QRegularExpression::CaseInsensitiveOption);
            if (pattern.match(QStringLiteral("x.") + ext).hasMatch())
                return i + 1;
        }
    }
    return count > 0 ? count : 1;
}

QString FileDocEmptyMessage()
{
    return QStringLiteral("Документ должен содержать файл.");
}
