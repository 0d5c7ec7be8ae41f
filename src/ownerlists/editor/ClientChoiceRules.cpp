/*
 * Finds what is wrong with the current shareholder of an owner list document, and supplies the
 * texts and lookup statements of the dialogs that choose one. DirectoryChoiceIssues and
 * RegisteredChoiceIssues read the owner's code, account and list from the current row, then scan
 * clones of the document's sets for conflicts. They go on reading the current row between scans,
 * so scanning must not move it. Issues are collected, not stopped at the first, and carry the
 * place to show them. The two account lookups share one builder of bound literal rows.
 */
#include "ownerlists/editor/ClientChoiceRules.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/CheckMessages.h"
#include "ownerlists/editor/AccountTypeCollection.h"
#include "ownerlists/editor/OwnerListCheckRules.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Kinds.h"
#include "ownerlists/model/Order62Sets.h"

#include <QPair>
#include <QStringList>

// A const at namespace scope is internal to its source file by default. These are visible to
// others because the included header declares them extern, so the include must stay ahead of the
// definitions.
const QString kCheckQuantityText = QStringLiteral("Проверьте количество ценных бумаг у указанного лица");
const QString kNoCorpActionText =
    QStringLiteral("Нет информации о корпоративном действии с референсом, указанным в распоряжении.");
// The first letter is a Latin "C", as the message has always been written.
const QString kEmptyRegisteredListText = QStringLiteral(
    "Cписок зарегистрированных клиентов пуст в корпоративном действии с референсом, указанным в распоряжении.");
const QString kReadOnlyCaptionSuffix = QStringLiteral(" [Только просмотр]");
const QString kAddClientCaption = QStringLiteral("Включение клиента в список");

namespace {

QString ChoiceRowText(const TDataSet& rows, const char* field)
{
    // A missing field reads as an empty text. Trimming makes padded codes comparable: "02 " equals
    // "02".
    const TField* f = rows.FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

double ChoiceRowNumber(const TDataSet& rows, const char* field)
{
    // A missing field and a null both count as 0, so an unfilled quantity adds nothing to a sum,
    // and an unfilled total is exceeded by a detail quantity above zero.
    const TField* f = rows.FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The caption of the register list of that id ("" when it is unknown).
QString ChoiceListCaption(TDBOrder62& doc, int registerId, QString* category = nullptr)
{
    TDataSetClone& lists = doc.tblClone(o62RegisterList);
    // Moves the register list clone to the id. If the id is unknown, category is left untouched,
    // so callers pass in an empty string and get it back empty.
    if (!lists.Locate(QStringLiteral("ol_register_id"), registerId))
        return QString();
    const QString code = ChoiceRowText(lists, "register_list_category");
    // Upper case lets callers compare with "ADD" or "REP" directly; the caption lookup still gets
    // the code as stored.
    if (category)
        *category = code.toUpper();
    return GetRegisterListCaption(doc.Destination(), code);
}

// The first other shareholder of the code, account and category; its
// register list id, or -1.
int ChoiceOtherHolderList(TDBOrder62& doc, int holderId, const QString& code, const QString& account,
                    const QString& category)
{
    // The current shareholder is skipped by id, or it would be found as its own duplicate. Code
    // and account must match exactly, the category regardless of case. Callers test for >= 0, so 0
    // counts as a found list id and -1 alone means none.
    TDataSetClone& holders = doc.tblClone(o62Shareholders);
    for (holders.First(); !holders.Eof(); holders.Next()) {
        if (holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger() == holderId)
            continue;
        if (ChoiceRowText(holders, "sh_dtl_code") == code && ChoiceRowText(holders, "account_code") == account
            && ChoiceRowText(holders, "shareholder_category").compare(category, Qt::CaseInsensitive) == 0)
            return holders.FieldByName(QStringLiteral("ol_register_id")).AsInteger();
    }
    return -1;
}

// The sum of the quantities of the detail set's rows of the balance.
double ChoiceDetailSum(TDBOrder62& doc, int set, int balanceId)
{
    // Rows of 30 and 50 for balance 7 and of 40 for balance 8 give 80 for balance 7. No rows give
    // 0, which does not exceed a total of 0.
    double sum = 0;
    TDataSetClone& rows = doc.tblClone(set);
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.FieldByName(QStringLiteral("ol_sec_balance_id")).AsInteger() == balanceId)
            sum += ChoiceRowNumber(rows, "blocked_quantity");
    return sum;
}

// Compared with the first five characters of the owner's pay account, not with the full account
// code.
const QStringList kChoiceNotAdvisedPayAccounts{QStringLiteral("30401"), QStringLiteral("40818"), QStringLiteral("47407"),
                                         QStringLiteral("47408"), QStringLiteral("47422"), QStringLiteral("47423")};

} // namespace

QList<TClientIssue> DirectoryChoiceIssues(TDBOrder62& doc, const TDirectoryCheckState& state)
{
    QList<TClientIssue> issues;
    TDataSet& holder = doc.tblShareholders();
    // The keys of the current owner are taken once, before the scans, and serve all the
    // comparisons below.
    const int holderId = holder.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    const QString code = ChoiceRowText(holder, "sh_dtl_code");
    const QString account = ChoiceRowText(holder, "account_code");
    const int registerId = holder.FieldByName(QStringLiteral("ol_register_id")).AsInteger();

    // Quantities held back from the owner's total.
    TDataSetClone& balances = doc.tblClone(o62SecBalances);
    for (balances.First(); !balances.Eof(); balances.Next()) {
        if (balances.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger() != holderId)
            continue;
        const int balanceId = balances.FieldByName(QStringLiteral("ol_sec_balance_id")).AsInteger();
        const double total = ChoiceRowNumber(balances, "total_quantity");
        // An exact fit is allowed: with a total of 100, deliveries of 60 and 40 pass, while 60 and
        // 41 raise the issue. Deliveries and encumbrances are each held against the total on their
        // own, not added together. Hidden deliveries are left out of the check.
        if (state.frozenShown && ChoiceDetailSum(doc, o62Frozen, balanceId) > total)
            issues.append({QStringLiteral("Суммарное количество ценных бумаг в поставке превышает количество, "
                                          "указанное у владельца по данной ценной бумаге"),
                           ctFrozenGrid, kChoicePage});
        if (ChoiceDetailSum(doc, o62Blocked, balanceId) > total)
            issues.append({QStringLiteral("Суммарное количество обремененных ценных бумаг превышает количество, "
                                          "указанное у владельца по данной ценной бумаге"),
                           ctBlockedGrid, kChoicePage});
    }

    // The document is asked about its currency only when the dialog is shown and the requisites
    // are of the currency kind.
    if (state.visible && doc.BankPropType() == bptCurrency && !doc.CheckCurrencyCode())
        issues.append({CurrencyMismatchText(ChoiceRowText(doc.tbl(o62BankProps), "currency_c"), code, doc.CurrencyCode()),
                       ctCurrency, kBankPage});

    // The same owner added twice.
    QString ownCategory;
    // The category is needed twice: for the duplicate message here and for the choice of lists in
    // the registered-owner check further down.
    const QString ownCaption = ChoiceListCaption(doc, registerId, &ownCategory);
    if (const int other = ChoiceOtherHolderList(doc, holderId, code, account, QStringLiteral("ADD")); other >= 0) {
        QString otherCategory;
        const QString otherCaption = ChoiceListCaption(doc, other, &otherCategory);
        // The first other row decides, so this check adds one issue at most. An owner in an "ADD"
        // list who also stands in a "REP" list gets the message naming both folders; two entries
        // under the same category get the one about repetition.
        issues.append({otherCategory != ownCategory
                           ? QStringLiteral("Владелец включен в папки \"%1\" и \"%2\"").arg(ownCaption, otherCaption)
                           : QStringLiteral("Владелец неоднократно указан в папке \"%1\"").arg(ownCaption),
                       ctClient});
    }

    // An owner the corporate action has registered already.
    if ((ownCategory == QLatin1String("ADD") || ownCategory == QLatin1String("REP")) && doc.Destination() == o62dChange) {
        // A null corporate action document means there is no registered list to compare with, and
        // the check is skipped.
        if (TDBOrder62* registered = doc.CorpActionDB()) {
            TDataSetClone& rows = registered->tblClone(o62Shareholders);
            bool found = false;
            for (rows.First(); !rows.Eof() && !found; rows.Next())
                found = ChoiceRowText(rows, "sh_dtl_code") == code && ChoiceRowText(rows, "account_code") == account;
            bool removedHere = false;
            // In a "REP" list a registered owner with account type "02" is accepted if the same
            // list also holds a "DEL" row with his code and account: he is removed and put back in
            // one step. Without such a row the issue stands.
            if (found && ownCategory == QLatin1String("REP") && ChoiceRowText(holder, "account_type") == QLatin1String("02")) {
                TDataSetClone& holders = doc.tblClone(o62Shareholders);
                for (holders.First(); !holders.Eof() && !removedHere; holders.Next())
                    removedHere = holders.FieldByName(QStringLiteral("ol_register_id")).AsInteger() == registerId
                                  && ChoiceRowText(holders, "shareholder_category").compare(QLatin1String("DEL"),
                                                                                      Qt::CaseInsensitive) == 0
                                  && ChoiceRowText(holders, "sh_dtl_code") == code && ChoiceRowText(holders, "account_code") == account;
            }
            if (found && !removedHere)
                issues.append({QStringLiteral("Владелец уже включен в зарегистрированный в КВБ список. "), ctClient});
        }
    }

    // Advices on the pay account; they do not stop the list.
    const QString payAccount = ChoiceRowText(holder, "pay_account_code").left(5);
    // An account beginning with 30231 and pay type "1" gives the advice; type "6" or an empty type
    // gives none. The trailing false in the issue marks it as advice that does not fail the check.
    const QString payType = ChoiceRowText(holder, "zq_pay_type");
    if (payAccount == QLatin1String("30231") && !payType.isEmpty() && payType != QLatin1String("6"))
        issues.append({QStringLiteral("При переводе денежных средств на корреспондентский счет зарубежного банка надо "
                                      "использовать способ выплаты 6"),
                       ctPayAccount, -1, false});
    if (doc.RegisterListType() == rltO62 && kChoiceNotAdvisedPayAccounts.contains(payAccount)) {
        // Without an active header row the issuer stays empty, and the advice is left out instead
        // of being tested against a blank code.
        TDataSet* header = doc.tblOrder62();
        const QString issuer = header && header->Active() && !header->IsEmpty() ? ChoiceRowText(*header, "issuer_code")
                                                                                  : QString();
        if (!issuer.isEmpty() && GetControlVar(QStringLiteral("H42"), QStringLiteral("EMIT_CODE")).contains(issuer))
            issues.append({QStringLiteral("Используется не рекомендуемый платежным агентом счет ") + payAccount
                               + QStringLiteral(" для получения дохода. Возможен отказ в выплате по данным реквизитам."),
                           ctPayAccount, -1, false});
    }
    return issues;
}

QString DirectoryChoiceValidText(const QString& inherited, const QString& clientCode, const QString& accountType,
                                 const QString& accountCode, bool accountCodeRequired, bool changePartData,
                                 bool anySwitchChanged)
{
    // Starts from the base dialog's text and appends to it, so earlier messages keep their place
    // at the top. The result stays empty when there is nothing to report.
    QString text = inherited;
    // A value of spaces counts as missing. The line break goes in only between messages: with no
    // inherited text and both code and account type empty, the result is two lines without a
    // leading break.
    const auto require = [&text](const QString& value, const QString& caption) {
        if (!value.trimmed().isEmpty())
            return;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += RequiredFieldMessage(caption);
    };
    require(clientCode, QStringLiteral("Код клиента"));
    require(accountType, QStringLiteral("Тип счета депо"));
    if (accountCodeRequired)
        require(accountCode, QStringLiteral("Номер счета депо"));
    // Applies to changes of part of the data only; when an owner is being added there are no
    // switches to have been used.
    if (changePartData && !anySwitchChanged) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("Необходимо выбрать тип изменений реквизитов владельца, нажав на кнопки "
                               "\"Из справочника\"/\"Изменить\"");
    }
    return text;
}

QList<TClientIssue> RegisteredChoiceIssues(TDBOrder62& doc, TDBOrder62* source, bool visible)
{
    QList<TClientIssue> issues;
    TDataSet& holder = doc.tblShareholders();
    const int holderId = holder.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    const QString code = ChoiceRowText(holder, "sh_dtl_code");
    const QString account = ChoiceRowText(holder, "account_code");
    // Without a source list the owner's presence cannot be judged, so nothing is reported about
    // it.
    if (source) {
        TDataSetClone& rows = source->tblClone(o62Shareholders);
        bool found = false;
        for (rows.First(); !rows.Eof() && !found; rows.Next())
            found = ChoiceRowText(rows, "sh_dtl_code") == code && ChoiceRowText(rows, "account_code") == account;
        if (!found)
            issues.append({QStringLiteral("Владелец отсутствует в зарегистрированном списке. ")});
    }
    QString ownCategory;
    const QString ownCaption =
        ChoiceListCaption(doc, holder.FieldByName(QStringLiteral("ol_register_id")).AsInteger(), &ownCategory);
    // Looks for a second "DEL" row of the same owner and account. Rows of other categories, such
    // as the "ADD" half of a replacement, do not count as a repeated removal.
    if (const int other = ChoiceOtherHolderList(doc, holderId, code, account, QStringLiteral("DEL")); other >= 0) {
        QString otherCategory;
        const QString otherCaption = ChoiceListCaption(doc, other, &otherCategory);
        // Different categories are reported whether or not the dialog is shown. Within one
        // category, "CHN" is told only when it is shown, and "REP" adds the words saying that the
        // removal is what is repeated.
        if (otherCategory != ownCategory)
            issues.append({QStringLiteral("Владелец включен в папки \"%1\" и \"%2\"").arg(ownCaption, otherCaption)});
        else if (visible || ownCategory != QLatin1String("CHN"))
            issues.append({QStringLiteral("Владелец неоднократно указан в папке \"%1\"%2")
                               .arg(ownCaption, ownCategory == QLatin1String("REP") ? QStringLiteral(" к удалению из списка")
                                                                                  : QString())});
    }
    return issues;
}

QString DirectoryDialogCaption(bool changePartData, bool replaceList)
{
    // Changing part of the data wins over replaceList: with both set, the caption is the one for a
    // change.
    if (changePartData)
        return QStringLiteral("Изменение данных клиента");
    return replaceList ? QStringLiteral("Замена клиента") : kAddClientCaption;
}

namespace {

// Literal rows as a VALUES list of bound pairs: names and codes with
// apostrophes stay values, never SQL text.
TBoundRows ChoiceLiteralRows(const QList<QPair<QString, QString>>& rows)
{
    TBoundRows lookup;
    if (rows.isEmpty()) {
        // A VALUES list needs at least one row, so an empty lookup becomes a select that yields
        // none but keeps the same two typed columns, and the caller can open it like a filled one.
        lookup.sql = QStringLiteral("select cast(null as varchar) as code, cast(null as varchar) as name where false");
        return lookup;
    }
    QStringList tuples;
    for (const auto& [code, name] : rows) {
        // The next parameter number is the count of values bound so far, so numbers and positions
        // stay in step: the first row takes :p0 and :p1, the second :p2 and :p3. Code must be
        // pushed before name to match that order.
        const int at = int(lookup.values.size());
        // The casts give the parameters a definite type, which a bare placeholder in a VALUES list
        // would lack.
        tuples << QStringLiteral("(cast(:p%1 as varchar), cast(:p%2 as varchar))").arg(at).arg(at + 1);
        lookup.values.push_back(code);
        lookup.values.push_back(name);
    }
    lookup.sql = QStringLiteral("select code, name from (values %1) as t(code, name)").arg(tuples.join(QStringLiteral(", ")));
    return lookup;
}

} // namespace

TBoundRows AccountTypeLookup(const TAccountTypeCollection& accounts)
{
    QList<QPair<QString, QString>> rows;
    // One row per account type item; an owner with no accounts gets the empty select.
    for (const TAccountTypeItem& item : accounts.Items())
        rows.append({item.AccountType, accounts.GetAccountTypeName(item.AccountType)});
    return ChoiceLiteralRows(rows);
}

TBoundRows AccountCodeLookup(const TAccountTypeCollection& accounts, const QString& accountType)
{
    QList<QPair<QString, QString>> rows;
    // The type is compared exactly. A matching item with two account codes gives two rows with the
    // same name; if no item matches, the list stays empty and the lookup returns no rows.
    for (const TAccountTypeItem& item : accounts.Items())
        if (item.AccountType == accountType)
            for (const QString& code : item.AccountCodeList)
                rows.append({code, accounts.GetAccountTypeName(item.AccountType)});
    return ChoiceLiteralRows(rows);
}
