/*
 * Answers three questions about a document from plain values: may it be changed, which tool bars
 * go with it, and what the caption says. No state is kept between calls. EditOrderCaption chooses
 * by document kind and passes orders on to OrderCaption, which chooses again by refined kind and
 * takes the names of ISO orders from a table. The read-only flag is an input to the caption, so it
 * has to be settled first.
 */
#include "editing/window/EditOrderRules.h"

#include "core/Exceptions.h"
#include "documents/transit/TranzitUtils.h"

namespace {

// The base of an ISO order's caption by its order type.
QString IsoOrderName(const QString& orderType)
{
    static const struct
    {
        const char* type;
        const char* name;
    } names[] = {
        {"CA041", "Инструкция по голосованию"},
        {"CA042", "Список раскрывшихся, но не голосовавших владельцев"},
        {"CA043", "Список нераскрывшихся номинальных держателей"},
        {"65/2", "Распоряжение по налогообложению"},
        {"65/3", "Поручение на раскрытие бенефициаров по US-бумагам"},
    };
    // Types are compared exactly, case included. An unlisted type gets a caption saying that the
    // code is incorrect instead of an exception.
    for (const auto& entry : names)
        if (orderType == QLatin1String(entry.type))
            return QString::fromUtf8(entry.name);
    return QStringLiteral("Некорректный код поручения ISO");
}

QString OrderCaption(const TEditOrderCaptionFacts& f)
{
    QString base;
    QString suffix;
    // Only plain orders and directions name their operation; for the other kinds the suffix stays
    // empty.
    switch (f.refinedKind) {
    case dteOrder:
        base = QStringLiteral("Поручение");
        suffix = QStringLiteral(", операция ") + f.orderType;
        break;
    case dteDirection:
        base = QStringLiteral("Распоряжение по сбору списка");
        suffix = QStringLiteral(", операция ") + f.orderType;
        break;
    case dteAsAdvice:
        base = QStringLiteral("Уведомление о согласии");
        break;
    case dteIsoOrderDocument:
    case dteIdentVerifRequestDocument:
    case dteIsoUneditableOrderDocument:
    case dteIsoUneditableOrderDocumentWithAdd:
        base = IsoOrderName(f.orderType);
        break;
    default:
        throw Exception(QStringLiteral("Ошибка неизвестный подтип поручения"));
    }
    // All values go in with one arg call, so a percent sign inside a document number is not taken
    // for a placeholder. For an order numbered 15 of type 10 the text starts with "Поручение №15
    // от", then come the date, ", операция 10" and the mode.
    return QStringLiteral("%1 №%2 от %3%4 %5").arg(base, f.docNum, f.docDate, suffix, EditOrderModeText(f.readOnly));
}

} // namespace

bool EditOrderReadOnly(TDocStatus status, bool isArchive, bool canCreate, TDocType kind)
{
    // Any one of these conditions is enough. Only a document in dsEdit, outside the archive and
    // with the right to create, gets as far as the test of its kind.
    if (status != TDocStatus::dsEdit || isArchive || !canCreate)
        return true;
    return kind == dtRepozit2;
}

bool EditOrderReadOnlyByKind(bool readOnly, TDocTypeExt refinedKind)
{
    // Can only add the restriction: a document already read-only stays so whatever its refined
    // kind.
    return readOnly || refinedKind == dteIsoUneditableOrderDocument ||
           refinedKind == dteIsoUneditableOrderDocumentWithAdd;
}

TEditOrderToolBars EditOrderToolBars(TDocType kind, TDocStatus status, const QString& orderType,
                                     bool creditDealInDefault)
{
    TEditOrderToolBars bars;
    // The transit type comes from the order type, not from the document kind. It has one value, so
    // the trzt and spvbRepo bars never show together, while the other bars are decided
    // independently.
    const TTranzitDocType tranzitType = GetTranzitDocType(orderType);
    bars.trzt = tranzitType == ttTranzitFile;
    bars.spvbRepo = tranzitType == ttDealsInfo && status != TDocStatus::dsPRCSD;
    bars.order = status == TDocStatus::dsNeedCurrCtrl;
    // The default flag has no effect for kinds other than dtCrdDead.
    bars.repo = kind == dtCrdDead && creditDealInDefault;
    bars.corpAction = kind == dtOLCorpActions;
    return bars;
}

QString EditOrderModeText(bool readOnly)
{
    return readOnly ? QStringLiteral(" [Только просмотр]") : QStringLiteral(" [Редактирование]");
}

QString EditOrderCaption(const TEditOrderCaptionFacts& f)
{
    const QString mode = EditOrderModeText(f.readOnly);
    switch (f.kind) {
    case dtOrder:
        return OrderCaption(f);
    case dtPattern:
        return QStringLiteral("Шаблон поручения депо");
    case dtTranzit:
        // The agreement mark comes last, after the mode; without agreement its place is filled
        // with an empty text.
        return QStringLiteral("%1 №%2 от %3, %4 %5")
            .arg(f.tranzitCaption, f.docNum, f.docDate, mode,
                 f.agreed ? QStringLiteral(". Заключен") : QString());
    case dtOLAdvice:
        return QStringLiteral("Уведомление (запрос по корпоративному действию) №%1 от %2").arg(f.docNum, f.docDate);
    case dtOLCorpActions:
        return QStringLiteral("Корпоративное действие  %1, %2 ").arg(f.reference, f.docDate);
    case dtFiles:
        return QStringLiteral("Прочий документ");
    case dtCrdDead:
        return QStringLiteral("Сделка расчетного РЕПО  %1, %2 ").arg(f.reference, f.docDate);
    case dtSpvbRepo:
        return QStringLiteral("Подбор корзины №%1 от %2 ").arg(f.docNum, f.docDate);
    case dtRepozit:
        // These two order types are captioned as notices from the depository and show no mode; the
        // other types of this kind are captioned as documents sent to it, with the mode.
        if (f.orderType == QLatin1String("RS012") || f.orderType == QLatin1String("RM007"))
            return QStringLiteral("Уведомление из Репозитария №%1 от %2").arg(f.docNum, f.docDate);
        return QStringLiteral("Документ в Репозитарий №%1 от %2, %3").arg(f.docNum, f.docDate, mode);
    case dtRepozitAnketa:
        return QStringLiteral("Анкета документа репозитария №%1 ").arg(f.docNum);
    case dtRepozit2:
        return QStringLiteral("%1 %2 №%3 от %4, %5").arg(f.orderType, f.orderName, f.docNum, f.docDate, mode);
    case dtRepozit2Anketa:
        return QStringLiteral("Анкета документа репозитария (%1) №%2 ").arg(f.anketaType, f.docNum);
    case dtRepozit2Pattern:
        return QStringLiteral("Шаблон документа в Репозитарий №%1 (%2)").arg(f.docNum, f.orderType);
    default:
        return QString();
    }
}
