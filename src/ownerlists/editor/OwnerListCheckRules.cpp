/*
 * Turns plain values into the issues, progress decisions and questions of the owner-list check,
 * without touching a window or keeping state between calls. The issue functions return an empty
 * list when there is nothing to report, and the warning flag of an issue separates warnings from
 * errors. Callers supply the facts, such as whether an owner was added or which delivery numbers
 * are in use, and join the returned lists and texts themselves.
 */
#include "ownerlists/editor/OwnerListCheckRules.h"

const QString kInnNotOwnerText =
    QStringLiteral("Не допускается перечисление средств лицу, отличному от владельца ценных бумаг");
const QString kEditorCaption = QStringLiteral("Список / изменения к списку владельцев ценных бумаг");
const QString kReadOnlySuffix = QStringLiteral(" [Только просмотр]");
const QString kNoRestsText = QStringLiteral("Для формирования списка вручную требуется предварительно заполнить список бумаг.");
const QString kDeleteQuestion = QStringLiteral("Вы уверены, что хотите удалить запись?");
const QString kGetOwnersQuestion = QStringLiteral(
    "Реквизиты клиентов в списке будут обновлены на основе данных, указанных в Справочнике. Продолжить?");
const QString kManualEditCloseQuestion = QStringLiteral(
    "Использовался режим ручного редактирования. Внесенные Вами изменения могут быть потеряны, если в дальнейшем будет "
    "произведено обновление из Справочника!\r\nПеренести данные в Справочник перед сохранением формы? ");
const QString kCheckProgressText = QStringLiteral("Проверка данных о клиентах");

QList<TOwnerListIssue> ListIssues(const TOwnerListState& state)
{
    // The two tests are independent and their order is the order of the messages: a visible order
    // 62 with neither corporate action nor shareholders yields the warning first, then the error.
    QList<TOwnerListIssue> issues;
    // All three conditions are needed: a hidden window, another list type or a known corporate
    // action each suppress the warning.
    if (state.visible && state.listType == rltO62 && !state.hasCorpAction)
        issues.append({QStringLiteral("Указан неизвестный «Референс КД КВБ». Невозможно обеспечить полноценную "
                                      "проверку распоряжения и формируемого списка."),
                       true});
    if (!state.hasShareholders)
        issues.append({QStringLiteral("К распоряжению должен быть приложен список владельцев с обязательным указанием "
                                      "количества ЦБ"),
                       false});
    return issues;
}

QList<TOwnerListIssue> DisclosureIssues(bool anyAdded)
{
    if (anyAdded)
        return {};
    return {{QStringLiteral("В списке владельцев, приложенном к распоряжению, должен быть раскрыт хотя бы один клиент"),
             false}};
}

QString ClientIssuePrefix(const QString& shCode, const QString& accountCode)
{
    // The trailing space lets an issue text be appended directly. Both values go into one arg
    // call, so a "%2" inside shCode is not taken for a placeholder. Codes A1 and 77 give "Клиент
    // A1 (77). ".
    return QStringLiteral("Клиент %1 (%2). ").arg(shCode, accountCode);
}

QString CurrencyMismatchText(const QString& requisiteCurrency, const QString& shCode, const QString& docCurrency)
{
    // The arguments follow the placeholder numbers: requisite currency, owner code, document
    // currency. Swapping the two currencies would still compile but reverse the message.
    return QStringLiteral("Валюта банковских реквизитов владельца (%1, код владельца: %2) не соответствует валюте КД (%3)")
        .arg(requisiteCurrency, shCode, docCurrency);
}

bool ShowsCheckProgress(int shareholderIndex)
{
    // The index is zero-based, so the first owner counts: for twelve owners the answer is true at
    // 0, 5 and 10.
    return shareholderIndex % 5 == 0;
}

QList<TOwnerListIssue> BlockedForDebitIssues(const QList<TBlockedRest>& rests, const QSet<QString>& ownFrozen,
                                             const QSet<QString>& corpActionFrozen)
{
    QList<TOwnerListIssue> issues;
    for (const auto& rest : rests) {
        // A match in either set is enough to drop the rest. With rests R1, R2 and R3, R1 in
        // ownFrozen and R2 in corpActionFrozen, one warning remains, for R3. The comparison is
        // exact, so case and spaces in regNo matter.
        if (ownFrozen.contains(rest.regNo) || corpActionFrozen.contains(rest.regNo))
            continue;
        // Added per rest without merging: two unmatched rests with the same regNo give two
        // warnings, in the order of the input.
        issues.append({QStringLiteral("На междепозитарном счете депо есть ценные бумаги %1,  заблокированные для "
                                      "списания поручением %2 %3. Заполните блок \"Ценные бумаги в поставке\" у "
                                      "владельцев этих ценных бумаг")
                           .arg(rest.securityCode, rest.contrDId, rest.createDate),
                       true});
    }
    return issues;
}

QString PreviousErrorsText(const QString& errors)
{
    if (errors.isEmpty())
        return QStringLiteral("Текущий клиент не был включен в предыдущее распоряжение или у него не было обнаружено "
                              "ошибок.");
    // The carriage return ends the heading, so the stored errors start on a line of their own.
    return QStringLiteral("В предыдущем распоряжении у текущего клиента были обнаружены ошибки:\r") + errors;
}

QString PutOwnersQuestion(TO62Destination destination, const QString& addFolder, const QString& replaceFolder)
{
    // The folder names are used just for a list of changes; any other destination gets the general
    // question and ignores both arguments.
    if (destination == o62dChange)
        return QStringLiteral("В справочнике \"Реквизиты клиентов/владельцев ценных бумаг\" по всем клиентам, "
                              "включенным в списке в папки \"%1\" и \"%2\" будет произведено обновление на основе "
                              "данных, указанных в распоряжении. Продолжить?")
            .arg(addFolder, replaceFolder);
    return QStringLiteral("В справочнике \"Реквизиты клиентов/владельцев ценных бумаг\" по всем клиентам, включенным в "
                          "список, будет произведено обновление на основе данных, указанных в распоряжении. "
                          "Продолжить?");
}
