/*
 * Decides, from plain values and without touching a control, what the pages of both order families
 * must require and which faults they report. A page identifier becomes a stage, the stage answers
 * which parts a version has, and the deal and basis functions combine those answers with the state
 * of the edits. The pool check stands apart and depends on no stage. Nothing is kept between
 * calls, so the functions may be called in any order and as often as the edits change.
 */
#include "pages/orders-accounts/Order16Rules.h"

namespace {

using enum TOrder16Family;

const QString kDealDate = QStringLiteral("date_deal");
const QString kDealReference = QStringLiteral("deal_reference");
const QString kDealDateCaption = QStringLiteral("Дата сделки");
const QString kReferenceCaption = QStringLiteral("Референс");

// The version of 16 a version of 16/1 repeats (16/1 has no settlement repo version).
int AsOrder16Version(TOrder16Stage stage)
{
    // Lets the thresholds below be written once, in versions of 16: 161_2 stays 2, while 161_3
    // counts as 4 and 161_6 as 7.
    return stage.family == Order161 && stage.version >= 3 ? stage.version + 1 : stage.version;
}

QString Type05Message(const QString& caption)
{
    return QStringLiteral("При списании ценных бумаг с типа раздела 05 обязательно должно быть заполнено поле «%1»")
        .arg(caption);
}

// Text that is not a whole number, or does not fit an int, fails the conversion and gives false;
// value is then 0.
bool PositiveNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && value > 0;
}

} // namespace

// "161_2" splits into "161" and 2. "16_4:parties" gives version 0, since "4:parties" is no number,
// and with version 0 every Has function below answers false.
TOrder16Stage Order16Stage(const QString& pageId)
{
    const qsizetype bar = pageId.indexOf(QLatin1Char('_'));
    const QString type = pageId.left(bar);
    bool ok = false;
    const int version = pageId.mid(bar + 1).toInt(&ok);
    if (bar < 0 || !ok)
        return {Order16, 0};
    if (type == QLatin1String("16"))
        return {Order16, version};
    if (type == QLatin1String("161"))
        return {Order161, version};
    return {Order16, 0};
}

bool Order16HasDealBlock(TOrder16Stage stage)
{
    return AsOrder16Version(stage) >= 2;
}

bool Order16HasFinalParties(TOrder16Stage stage)
{
    return AsOrder16Version(stage) >= 4;
}

bool Order16HasEncumbrances(TOrder16Stage stage)
{
    return AsOrder16Version(stage) >= 5;
}

bool Order16HasSectionIds(TOrder16Stage stage)
{
    return AsOrder16Version(stage) >= 6;
}

bool Order16HasPool(TOrder16Stage stage)
{
    return AsOrder16Version(stage) >= 7;
}

// Compares the family's own version, not the converted one: 161_4 is also the version that brings
// its encumbrances.
bool Order161HasType05Rules(TOrder16Stage stage)
{
    return stage.family == Order161 && stage.version >= 4;
}

TOrder16DealChecks Order16DealChecks(TOrder16Stage stage, const TOrder16DealInput& input)
{
    TOrder16DealChecks checks;
    if (!Order16HasDealBlock(stage))
        return checks;
    const bool dealBlockEmpty = !input.referenceFilled && !input.dealDateFilled;
    // Three cases: a filled basis is painted and required; with basis and deal fields all empty it
    // is painted only, as a hint; with an empty basis and a reference or date given it is neither.
    checks.basisPainted = !input.basisEmpty || dealBlockEmpty;
    checks.basisRequired = !input.basisEmpty;
    const bool bySetting = Order16HasSectionIds(stage);
    // Holds only while the date is missing, so the required check disappears once the date is
    // filled and the checks are asked for again.
    const bool settingRequiresDate = bySetting && input.setting == QLatin1String("1") && !input.dealDateFilled;
    auto& block = checks.dealBlock;
    if (settingRequiresDate)
        block.push_back({kDealDate, kDealDateCaption, Order16DealDateMessage()});

    if (stage.family == Order16) {
        // One required check of the date: the setting's, when it asks for it.
        if (input.referenceFilled && !settingRequiresDate)
            block.push_back({kDealDate, kDealDateCaption,
                             QStringLiteral("Если поле «Референс» задано, то  и «Дата сделки» должно быть указано "
                                            "обязательно")});
        // Before 16_6 the mark can stand without a check: an empty basis with no reference marks
        // the date while the block stays empty.
        checks.dealDateMarked = bySetting ? input.referenceFilled || settingRequiresDate
                                          : input.basisEmpty || input.referenceFilled;
        return checks;
    }

    // 16/1: the reference asks for the date until the type-"05" rules replace it.
    if (!Order161HasType05Rules(stage)) {
        if (input.referenceFilled)
            block.push_back({kDealDate, kDealDateCaption,
                             QStringLiteral("При заполнении поля «%1» обязательно должно быть заполнено поле «%2»")
                                 .arg(kReferenceCaption, kDealDateCaption)});
    } else if (input.debitType05) {
        // From 161_5 the setting decides the date; the reference stays required.
        if (!bySetting)
            block.push_back({kDealDate, kDealDateCaption, Type05Message(kDealDateCaption)});
        block.push_back({kDealReference, kReferenceCaption, Type05Message(kReferenceCaption)});
    }
    // For 16/1 the mark follows the declared checks. With a type "05" debit section 161_4 requires
    // date and reference and marks the date; 161_5 with setting "0" requires only the reference
    // and leaves it unmarked.
    for (const TDealFieldRequirement& requirement : block)
        checks.dealDateMarked = checks.dealDateMarked || requirement.field == kDealDate;
    return checks;
}

TOrder16BasisFault Order16BasisFault(TOrder16Stage stage, const TOrder16DealInput& input)
{
    if (!Order16HasDealBlock(stage) || !input.basisEmpty)
        return {};
    // Up to here either the reference or the date makes up for an empty basis. From the section
    // identifier versions on only the date counts, and only under setting "0"; under "1" the
    // required check of Order16DealChecks reports it.
    if (!Order16HasSectionIds(stage))
        return !input.referenceFilled && !input.dealDateFilled ? TOrder16BasisFault{Order16BasisOrDealMessage(), false}
                                                               : TOrder16BasisFault{};
    if (input.setting == QLatin1String("0") && !input.dealDateFilled)
        return {Order16BasisOrDealMessage(), true};
    return {};
}

QString Order16BasisOrDealMessage()
{
    return QStringLiteral("В поручении должны быть заполнены либо поля блока «Основание», либо поле «Дата сделки»");
}

QString Order16DealDateMessage()
{
    return QStringLiteral("В поручении должно быть заполнено поле «Дата сделки»");
}

QString LoroClientCharsMessage()
{
    return QStringLiteral("В поле \"Наименование банка\" должно содержать буквы английского алфавита от A до Z и от a "
                          "до z, цифры от 0 до 9, специальные символы .,-()/’+”:?пробел");
}

std::vector<TOrder16PoolFault> Order16PoolFaults(const TOrder16Pool& pool)
{
    using enum TPoolControl;
    std::vector<TOrder16PoolFault> faults;
    // The untrimmed reference is tested, so a space is a fault too. Only ASCII letters and digits
    // pass, and the loop stops at the first bad character to report it once.
    for (const QChar c : pool.reference)
        if (!(c.unicode() < 128 && c.isLetterOrNumber())) {
            faults.push_back(
                {QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(kPoolReferenceCaption), {Reference}});
            break;
        }
    const QString values[] = {pool.reference.trimmed(), pool.type.trimmed(), pool.orderNum.trimmed(),
                              pool.orderCount.trimmed()};
    int filled = 0;
    for (const QString& value : values)
        filled += value.isEmpty() ? 0 : 1;
    // Values of spaces only count as empty. Three filled values out of four give this fault; none
    // or all four do not.
    if (filled != 0 && filled != 4)
        faults.push_back({QStringLiteral("Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество "
                                         "поручений в пуле» должны быть либо одновременно заполнены, либо "
                                         "одновременно не заполнены"),
                          {Reference, Type, OrderNum, OrderCount}});
    int number = 0;
    int count = 0;
    const bool numberPositive = PositiveNumber(pool.orderNum, number);
    const bool countPositive = PositiveNumber(pool.orderCount, count);
    // An empty number is left to the all-or-none fault above; "0" and "abc" are both reported
    // here.
    if (!values[2].isEmpty() && !numberPositive)
        faults.push_back({QStringLiteral("Порядковый номер поручения в пуле  должен быть больше 0"), {OrderNum}});
    if (!values[3].isEmpty() && !countPositive)
        faults.push_back({QStringLiteral("Количество поручений в пуле  должно быть больше 0"), {OrderCount}});
    // Compared only when both are valid, so a bad number does not cause a second fault: 5 of 3 is
    // refused, 3 of 3 passes.
    if (numberPositive && countPositive && number > count)
        faults.push_back({QStringLiteral("Порядковый номер поручения в пуле не может быть больше общего количества "
                                         "поручений в пуле"),
                          {OrderNum, OrderCount}});
    return faults;
}

// "0512" matches; an empty code or "5" does not.
bool IsType05Section(const QString& sectionCode)
{
    return sectionCode.startsWith(QLatin1String("05"));
}

QString Order161StatusMessage()
{
    return QStringLiteral("При списании ценных бумаг с 05 раздела не допускается заполнение поля \"Cтатус поручения\"");
}

// True means the user must be asked: section "01" with two encumbrances gives true, with none
// false, and a "05" section false whatever the count.
bool Order161ChangeNeedsConfirmation(const QString& sectionCode, int encumbrances)
{
    return !IsType05Section(sectionCode) && encumbrances > 0;
}

QString Order161EncumbranceLossQuestion()
{
    return QStringLiteral("Будут удалены все обременения\r\nПродолжить?");
}
