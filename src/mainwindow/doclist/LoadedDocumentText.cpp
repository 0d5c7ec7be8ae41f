/*
 * Phrases the result of a load as one status line. LoadedDocumentText chooses the case by the
 * number of files, the number of document ids and the refusal text; PlaceText words the last
 * document and OneLine flattens the refusal.
 */
#include "mainwindow/doclist/LoadedDocumentText.h"

namespace {

// A refusal reads on one line.
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.simplified();
}

QString PlaceText(const TLoadedDocumentPlace& place)
{
    QString text = QStringLiteral("№ %1").arg(place.number);
    if (place.date.isValid())
        text += QStringLiteral(" от %1").arg(place.date.toString(QStringLiteral("dd.MM.yyyy")));
    // Asked before current, which is false for a place without a category as well.
    if (place.category.isEmpty())
        return text + QStringLiteral(" (ни одна из Ваших категорий его не показывает)");
    if (!place.current)
        return text + QStringLiteral(" в категории «%1» (скрыт фильтром списка)").arg(place.category);
    return text + QStringLiteral(" выбран в категории «%1»").arg(place.category);
}

} // namespace

QString LoadedDocumentText(const TImportOutcome& outcome, const TLoadedDocumentPlace& last)
{
    if (outcome.files == 0)
        return QString();
    QString text;
    const int count = int(outcome.docIds.size());
    if (count == 1)
        text = QStringLiteral("Загружен документ ") + PlaceText(last);
    else if (count > 1)
        text = QStringLiteral("Загружено документов: %1; последний %2").arg(count).arg(PlaceText(last));
    // A load can make documents and still end in a refusal: then both are told, the documents
    // first. With no document the refusal stands alone.
    if (!outcome.refusal.isEmpty())
        return count == 0 ? OneLine(outcome.refusal) : text + QStringLiteral(". ") + OneLine(outcome.refusal);
    return count == 0 ? QStringLiteral("Файлы прочитаны, новых документов в них нет") : text;
}
