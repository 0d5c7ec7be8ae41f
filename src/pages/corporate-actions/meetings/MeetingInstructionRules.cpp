/*
 * Holds the rules of the meeting instruction pages apart from their widgets: which lists a page
 * has, what is wrong with an entry, how rows are filled from the register and the bulletin, and
 * whether votes add up. Most functions take plain values and return faults, rows or verdicts, and
 * a few read the database. TVotingDetailSyntaxChecker ties the vote rules to a dataset: it turns
 * rows into TVote values, looks up the bulletin, runs the ordinary or the cumulative check and
 * adds the errors to the shared OrderSyntaxChecker. Labels carry the structure of the agenda, so
 * "3.1" is a candidate under question "3".
 */
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/locks/CounterList.h"
#include "editing/checks/SyntaxChecker.h"
#include "unloaders/iso/ISOLookups.h"

#include <algorithm>

namespace {

// Entries are positional, so their order must follow the fields of TMeetingInstructionMember. Each
// uid must also be the id of a page table, because registration looks the description up by it.
// The last text is the message for a list with too few rows.
const TMeetingInstructionMember kMembers[] = {
    {"CA041_1", "CA041", 1, TInstructionList::Instructions, "Инструкция по голосованию", "Необходимо указать инструкции"},
    {"CA041_2", "CA041", 2, TInstructionList::Instructions, "Инструкция по голосованию", "Необходимо указать инструкции"},
    {"CA042_1", "CA042", 1, TInstructionList::NotVotedOwners, "Список не голосовавших владельцев",
     "Необходимо указать не голосовавших владельцев"},
    {"CA042_2", "CA042", 2, TInstructionList::NotVotedOwners, "Список не голосовавших владельцев",
     "Необходимо указать не голосовавших владельцев"},
    {"CA043_1", "CA043", 1, TInstructionList::UnopenedList, "Список нераскрывшихся НД", "Необходимо указать нераскрывшихся владельцев"},
    {"CA043_2", "CA043", 2, TInstructionList::UnopenedList, "Список нераскрывшихся НД", "Необходимо указать нераскрывшихся владельцев"},
};

const QString kNcsd = QStringLiteral("NCSD");
const QString kIcsd = QStringLiteral("ICSD");
const QString kHolderProxy = QStringLiteral("HLDR");
const QString kReceiptsOwner = QStringLiteral("DR");

// Control names of the editors, as the faults point at them.
const QString kOwnerIdentControl = QStringLiteral("OwnerIdentComboBox");
const QString kOrgIssuerControl = QStringLiteral("OrgIssuerComboBox");
const QString kProxyControl = QStringLiteral("ProxyComboBox");
const QString kStorageCodeControl = QStringLiteral("StorageCodeComboBox");
const QString kHolderBicControl = QStringLiteral("HolderBicEdit");
const QString kHolderIdentControl = QStringLiteral("HolderIdentCodeEdit");
const QString kHolderIssuerControl = QStringLiteral("OrgIssuerEdit");
const QString kHolderNameControl = QStringLiteral("HolderNameMemo");
const QString kCountryControl = QStringLiteral("CountryCodeEdit");
const QString kPostCodeControl = QStringLiteral("PostCodeEdit");
const QString kAddressControl = QStringLiteral("ISOAddressFrame");

QString NotInDirectory(const QString& value, const QString& caption)
{
    return QStringLiteral("Значение \"%1\" поля \"%2\" отсутствует в справочнике").arg(value, caption);
}

QString MustBeEmptyWithoutName(const QString& caption)
{
    return QStringLiteral("Поле \"%1\" должно быть пустым, если не заполнено поле \"Наименование держателя прав\"")
        .arg(caption);
}

// Text that cannot be read as a number counts as zero, the same as a blank field, so the vote
// checks have no separate case for it. " 12 " gives 12 because the spaces are trimmed first.
TBcd VoteNumber(const QString& text)
{
    bool ok = false;
    const TBcd value = TBcd::fromString(text.trimmed(), &ok);
    return ok ? value : TBcd();
}

// The label lies within the group: it is the group's label or one of its candidates.
bool WithinGroup(const QString& label, const QString& group)
{
    // The point is part of the prefix, which keeps question "10" out of group "1" while "1.2"
    // belongs to it.
    return label.compare(group, Qt::CaseInsensitive) == 0 ||
           label.startsWith(group + QLatin1Char('.'), Qt::CaseInsensitive);
}

// The two parts a label is ordered by.
std::pair<QString, QString> LabelKey(const QString& label)
{
    // Cuts at the first point only: "3.2" gives "3" and "2", and "3.2.1" gives "3" and "2.1".
    const qsizetype point = label.indexOf(QLatin1Char('.'));
    // A question without a point gets the tail "0", which places "3" ahead of its candidate "3.1".
    if (point < 0)
        return {label, QStringLiteral("0")};
    return {label.left(point), label.mid(point + 1)};
}

// These errors belong to a row of a list, so they are added without a page or a control to jump
// to.
void AddErrors(const QStringList& errors)
{
    for (const QString& error : errors)
        OrderSyntaxChecker().AddErrorInList(etError, error, kNoPage, nullptr);
}

// Only the exact value "Y" makes a row cumulative; an empty field or "N" leaves it an ordinary
// question. The counts stay text here and are read as numbers by VoteNumber during the checks.
TVote VoteOfRow(const TDataSet& row)
{
    const auto text = [&row](const char* name) { return row.FieldByName(QLatin1String(name)).AsString(); };
    return {.label = text("issuer_label"),
            .cumulative = text("cumulative") == QLatin1String("Y"),
            .factor = text("cumulative_factor"),
            .forCount = text("for_count"),
            .againstCount = text("against_count"),
            .abstainCount = text("abstain_count")};
}

// The rows the dataset shows, read through a second cursor that leaves its current row alone.
QList<TVote> ShownVotes(TDataSet& dataSet)
{
    QList<TVote> votes;
    TDataSetClone rows(dataSet);
    for (rows.First(); !rows.Eof(); rows.Next())
        votes << VoteOfRow(rows);
    return votes;
}

} // namespace

std::span<const TMeetingInstructionMember> MeetingInstructionMembers()
{
    return kMembers;
}

// The comparison is exact, and an unknown uid gives null. The pointer leads into the static table,
// so it stays valid for the whole run and must not be freed.
const TMeetingInstructionMember* MeetingInstructionMember(const QString& uid)
{
    for (const TMeetingInstructionMember& member : kMembers)
        if (uid == QLatin1String(member.uid))
            return &member;
    return nullptr;
}

int MeetingPageVersionOfSchema(int schemaId)
{
    // The set that brought the foreign nominee holder: ISO 20022 5.0.
    constexpr int kForeignNomineeSchema = 24;
    // Zero is treated like the newest set. So 0 and 24 give version 2, and 23 gives version 1.
    return schemaId == 0 || schemaId >= kForeignNomineeSchema ? 2 : 1;
}

// Together with ListHasVotingDetails this fixes what a page keeps below its list: voting
// instructions have both rights holders and voting details, owners who did not vote have rights
// holders only, and the unopened list has neither.
bool ListHasRightsHolders(TInstructionList list)
{
    return list != TInstructionList::UnopenedList;
}

bool ListHasVotingDetails(TInstructionList list)
{
    return list == TInstructionList::Instructions;
}

QString InstructionsQueryName(TInstructionList list)
{
    switch (list) {
    case TInstructionList::Instructions:
        return QStringLiteral("InstructionsQuery");
    case TInstructionList::NotVotedOwners:
        return QStringLiteral("NotVotedOwnersQuery");
    case TInstructionList::UnopenedList:
        // Leaves the switch for the return below it, so the function has a result on every path
        // without a default branch that would hide a newly added list kind from compiler warnings.
        break;
    }
    return QStringLiteral("UnopenedListQuery");
}

QString VotingDetailsMinimumMessage()
{
    return QStringLiteral("Необходимо указать детали голосования");
}

QString AddressMinimumMessage()
{
    return QStringLiteral("Должен быть указан Адрес");
}

QStringList StorageCodes()
{
    // The empty string is a real entry: InstructionFaults tests by membership, and a blank storage
    // code passes only because it is listed here.
    return {QString(), QStringLiteral("CUST"), kIcsd, kNcsd, QStringLiteral("SHHE")};
}

// Of the codes in StorageCodes only these two call for a BIC; a blank code, "CUST" and "SHHE" do
// not.
bool StorageBicRequired(const QString& storageCode)
{
    return storageCode == kNcsd || storageCode == kIcsd;
}

QStringList ProxyItems()
{
    // As with the storage codes, the empty entry is what lets the proxy stay blank.
    return {QString(), kHolderProxy};
}

// Either condition is enough. The vote checks take such a result as their "several" argument,
// which lifts the limit of one answer per question.
bool SeveralAnswersAllowed(const QString& proxy, const QString& ownerIdent)
{
    return proxy == kHolderProxy || ownerIdent == kReceiptsOwner;
}

// The checks are independent and collect all faults instead of stopping at the first. Each fault
// carries the names of the controls to point at, or an empty list where no single control is to
// blame.
QList<TRuleFault> InstructionFaults(TInstructionList list, const TInstructionEntry& entry)
{
    QList<TRuleFault> faults;
    // Either of the two fields counts as naming the owner, so filling just the issuer already
    // excludes rights holders and a proxy.
    const bool ownerGiven = !entry.ownerIdent.isEmpty() || !entry.orgIssuer.isEmpty();
    if (list == TInstructionList::Instructions && ownerGiven && entry.rightsHolders > 0)
        faults << TRuleFault{QStringLiteral("Поля \"Идентификатор владельца счета\" или \"Организация, присвоившая код\" "
                                            "и блок \"Держатель прав\" не должны быть заполненны одновременно"),
                             {kOwnerIdentControl, kOrgIssuerControl}};
    if (list == TInstructionList::Instructions && ownerGiven && !entry.proxy.isEmpty())
        faults << TRuleFault{QStringLiteral("Поля \"Идентификатор владельца счета\" или \"Организация, присвоившая код\" "
                                            "и поле \"Доверенное лицо\" не должны быть заполненны одновременно"),
                             {kProxyControl}};
    // Catches exactly one holder; none at all passes this test. For voting instructions it applies
    // only without a named owner, since an owner given along with a holder is already reported
    // above. With owners who did not vote, one holder is a fault and two are accepted.
    if (((list == TInstructionList::Instructions && !ownerGiven) || list == TInstructionList::NotVotedOwners) && entry.rightsHolders == 1)
        faults << TRuleFault{QStringLiteral("Должно быть указано не менее 2 держателей прав"), {}};
    if (list == TInstructionList::Instructions && !ProxyItems().contains(entry.proxy))
        faults << TRuleFault{NotInDirectory(entry.proxy, QStringLiteral("Доверенное лицо")), {kProxyControl}};
    if (list == TInstructionList::UnopenedList && !StorageCodes().contains(entry.storageCode))
        faults << TRuleFault{NotInDirectory(entry.storageCode, QStringLiteral("Код места хранения")),
                             {kStorageCodeControl}};
    return faults;
}

QList<TRuleFault> RightsHolderFaults(const TRightsHolderEntry& entry)
{
    QList<TRuleFault> faults;
    // Counts how many ways of naming the holder are used. A BIC together with a name gives 2 and
    // is a fault; a single one gives 1 and passes, and so does an entry with none of them.
    const int filled = int(!entry.bic.isEmpty()) + int(!entry.ident.isEmpty()) + int(!entry.name.isEmpty());
    if (filled > 1)
        faults << TRuleFault{QStringLiteral("Может быть заполнено одно из полей: %1, %2, %3")
                                 .arg(QStringLiteral("BIC держателя прав"), QStringLiteral("Идентификатор держателя прав"),
                                      QStringLiteral("Наименование держателя прав")),
                             {kHolderBicControl, kHolderIdentControl, kHolderNameControl}};
    // Covers one direction only, an issuer without an identifier. The opposite case, an identifier
    // that needs its issuer, is answered by HolderIssuerRequired.
    if (!entry.issuer.isEmpty() && entry.ident.isEmpty())
        faults << TRuleFault{QStringLiteral("Поле \"Организация, присвоившая код\" заполняется только если указан "
                                            "\"Идентификатор держателя прав\""),
                             {kHolderIssuerControl}};
    // Country, post code and address describe a holder given by name. For one given by BIC or
    // identifier each of them is a fault, reported separately so that each points at its own
    // control.
    if (entry.name.isEmpty()) {
        if (!entry.country.isEmpty())
            faults << TRuleFault{MustBeEmptyWithoutName(QStringLiteral("Страна")), {kCountryControl}};
        if (!entry.postCode.isEmpty())
            faults << TRuleFault{MustBeEmptyWithoutName(QStringLiteral("Почтовый индекс")), {kPostCodeControl}};
        if (entry.addressLines > 0)
            faults << TRuleFault{QStringLiteral("Адрес должен быть пустым, если не заполнено поле \"Наименование "
                                                "держателя прав\""),
                                 {kAddressControl}};
    }
    return faults;
}

bool HolderIssuerRequired(const QString& ident)
{
    return !ident.isEmpty();
}

// The counterpart of the rule in RightsHolderFaults: an address is refused without a name and
// needed with one.
bool HolderNeedsAddress(const QString& name)
{
    return !name.isEmpty();
}

// Cuts by length alone and not at spaces, so joining the lines gives back the exact address. With
// a limit of L characters, an address of 2L + 5 gives three lines, the last of 5 characters. An
// empty address gives no lines.
QStringList SplitAddress(const QString& address)
{
    QStringList lines;
    for (qsizetype from = 0; from < address.size(); from += kAddressLineLength)
        lines << address.mid(from, kAddressLineLength);
    return lines;
}

// Turns one registered owner into rows that keep to the single way of naming a holder checked by
// RightsHolderFaults: codes come first, and the name is used only when there are none.
QList<TRightsHolderRow> RightsHoldersOfOwner(const TRegisteredOwner& owner, const QList<TOwnerCode>& codes)
{
    QList<TRightsHolderRow> holders;
    // Each code becomes a row of its own, so an owner with two codes gives two holders. Name and
    // address are left out because they may not stand beside an identifier.
    for (const TOwnerCode& code : codes)
        holders << TRightsHolderRow{.ident = code.id, .issuer = code.issuer};
    if (!holders.isEmpty())
        return holders;
    TRightsHolderRow holder;
    // The name and address go whole: the depository must receive them as registered.
    if (!owner.name.isEmpty()) {
        holder.name = owner.name;
        holder.country = owner.country;
        holder.postCode = owner.postCode;
        holder.addressLines = SplitAddress(owner.address);
    }
    // Added even when the owner has neither codes nor a name, so the caller receives at least one
    // row, which may then be blank.
    holders << holder;
    return holders;
}

// Sorting by id makes the rows built from the codes come out in the same order each time. A
// shareholder without codes gives an empty list, which sends RightsHoldersOfOwner to the name.
QList<TOwnerCode> OwnerCodes(int shareholderId)
{
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select id, issuer from ol_codes where person_id = :P0 and person_type = 'O2' "
                                      "order by id"),
                       {shareholderId}, {ftInteger});
    QList<TOwnerCode> codes;
    for (; !query->Eof(); query->Next())
        codes << TOwnerCode{query->FBNS(QStringLiteral("id")), query->FBNS(QStringLiteral("issuer"))};
    return codes;
}

// Returns the statement and fills values to match it; the two must be used together. Whatever the
// caller had in values is discarded.
QString RegisteredOwnersSql(TInstructionList list, const QString& actionIdent, const QString& isin,
                            QList<QVariant>& values)
{
    // A lookup binds its values in the order the statement names them.
    values.clear();
    QString balances;
    // The ISIN comes first when given, because its condition stands in the join, ahead of the
    // where clause. With an ISIN the meeting identifier is :p1, without one it is :p0;
    // values.size() - 1 below yields that number.
    if (!isin.isEmpty()) {
        balances = QStringLiteral(" and sb.isin_identifier = :p0");
        values << isin;
    }
    values << actionIdent;
    // The ISIN condition belongs to the left join and not to the where clause, so an owner without
    // a balance in that security is still listed, with an empty quantity. The unopened list takes
    // accounts of types other than '01', the other lists only that type. The second arg call fills
    // the marker %3, which the first one leaves in place.
    return QStringLiteral("select sh.account_code, sh.account_type, cast(sh.name as varchar) as name, sh.country, "
                          "sh.\"index\", sh.address, sh.sh_dtl_code, sb.total_quantity, ca.doc_id, sh.ol_shareholder_id "
                          "from ol_shareholders sh "
                          "join ol_register_list rl on sh.ol_register_id = rl.ol_register_id "
                          "join ol_corp_actions ca on rl.doc_id = ca.doc_id "
                          "join ol_advice oa on oa.corp_action_id = ca.corp_action_id "
                          "join ol_advice_detl oad on oad.doc_id = oa.doc_id "
                          "left join ol_sec_balances sb on sh.ol_shareholder_id = sb.ol_shareholder_id%1 "
                          "where sh.account_type %2 '01' and oad.ca_ref_ln = :p%3 "
                          "order by sh.account_code")
        .arg(balances, list == TInstructionList::UnopenedList ? QStringLiteral("<>") : QStringLiteral("="))
        .arg(values.size() - 1);
}

// Compares the question part first and the candidate part second, both as text without regard to
// case. This keeps candidates next to their question: "1", "1.1", "1-a", where a comparison of
// whole labels would put "1-a" between the other two.
bool QuestionLabelLess(const QString& a, const QString& b)
{
    const auto [aHead, aTail] = LabelKey(a);
    const auto [bHead, bTail] = LabelKey(b);
    if (const int head = aHead.compare(bHead, Qt::CaseInsensitive); head != 0)
        return head < 0;
    return aTail.compare(bTail, Qt::CaseInsensitive) < 0;
}

QList<TMeetingQuestion> BulletinQuestions(int bulletinDocId)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select issuer_label, description, cumulative, cumulative_factor from iso_bulletin_questions "
                       "where doc_id = :P0 order by bulletin_questions_id"),
        {bulletinDocId}, {ftInteger});
    QList<TMeetingQuestion> questions;
    for (; !query->Eof(); query->Next()) {
        const QString cumulative = query->FBNS(QStringLiteral("cumulative"));
        // A question with no cumulative mark is stored as "N", so the voting rows made from it
        // carry an explicit value.
        questions << TMeetingQuestion{query->FBNS(QStringLiteral("issuer_label")),
                                       query->FBNS(QStringLiteral("description")),
                                       cumulative.isEmpty() ? QStringLiteral("N") : cumulative,
                                       query->FBNS(QStringLiteral("cumulative_factor"))};
    }
    // The sort is stable, so questions with equal labels keep the order of their ids from the
    // query.
    std::stable_sort(questions.begin(), questions.end(), [](const TMeetingQuestion& a, const TMeetingQuestion& b) {
        return QuestionLabelLess(a.label, b.label);
    });
    return questions;
}

// A bulletin that lists no securities for any of its questions admits every security. As soon as
// one question has a list, the security must be listed under the very question asked about, and a
// question without a list then admits none.
bool SecurityAdmittedToQuestion(int bulletinDocId, const QString& label, const QString& isin)
{
    const QString bound = QStringLiteral("select 1 from iso_bulletin_questions bq "
                                         "join iso_bulletin_question_securities qs "
                                         "on qs.bulletin_questions_id = bq.bulletin_questions_id ");
    // The statement yields one row when the condition holds and none otherwise. The bulletin's id
    // is bound twice, as P0 and P3, since both subqueries need it.
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select 1 as id where exists(%1 where bq.doc_id = :P0 and bq.issuer_label = :P1 "
                                      "and qs.isin = :P2) or not exists(%1 where bq.doc_id = :P3)")
                           .arg(bound),
                       {bulletinDocId, label, isin, bulletinDocId}, {ftInteger, ftString, ftString, ftInteger});
    return !query->Eof();
}

// Adds one row per bulletin question and returns how many were added; 0 means no bulletin was
// found or it has no questions. Rows already present are not looked at, so a second call adds a
// second set. The vote counts are not filled in here.
int AppendVotingDetails(TDataSet& details, int docId, int instructionsId, const QString& actionIdent)
{
    const int bulletin = FindMeetingBulletinDocId(actionIdent);
    if (bulletin <= 0)
        return 0;
    const QList<TMeetingQuestion> questions = BulletinQuestions(bulletin);
    for (const TMeetingQuestion& question : questions) {
        details.Append();
        // The key is taken from the counter before the row is posted, so each row already has its
        // own identifier when it is written.
        details.FieldByName(QStringLiteral("voting_details_id"))
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("voting_details_id")));
        details.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        details.FieldByName(QStringLiteral("instructions_id")).SetAsInteger(instructionsId);
        details.FieldByName(QStringLiteral("cumulative")).SetAsString(question.cumulative);
        details.FieldByName(QStringLiteral("cumulative_factor")).SetAsString(question.factor);
        details.FieldByName(QStringLiteral("issuer_label")).SetAsString(question.label);
        details.FieldByName(QStringLiteral("description")).SetAsString(question.description);
        details.Post();
    }
    return int(questions.size());
}

TBcd VoteTotal(const TVote& vote)
{
    return VoteNumber(vote.forCount) + VoteNumber(vote.againstCount) + VoteNumber(vote.abstainCount);
}

// Judges one row without touching the database: whether the security is admitted is decided by the
// caller and passed in. The rows and currentVote matter only for a cumulative question, where the
// votes of a whole group are counted together.
TVoteVerdict CheckVote(const TVote& vote, std::span<const TVote> rows, bool several, bool currentVote,
                       const TBcd& securityCount, bool admitted)
{
    if (vote.cumulative) {
        TVoteVerdict verdict = CheckCumulativeVotes(vote.label, rows, several, currentVote, securityCount);
        // Put in front so that the refusal comes first, as it does for an ordinary question.
        if (!admitted)
            verdict.errors.prepend(QStringLiteral("Данная ценная бумага не допущена к голосованию по этому вопросу"));
        return verdict;
    }
    TVoteVerdict verdict;
    if (!admitted)
        verdict.errors << QStringLiteral("Данная ценная бумага не допущена к голосованию по этому вопросу");
    const TBcd total = VoteTotal(vote);
    verdict.nullVote = total.isZero();
    // Counts the kinds of answer used, not the votes: 60 for and 40 against make two answers.
    const int answers = int(!VoteNumber(vote.forCount).isZero()) + int(!VoteNumber(vote.againstCount).isZero()) +
                        int(!VoteNumber(vote.abstainCount).isZero());
    if (!several && answers > 1) {
        verdict.errors << QStringLiteral("По данному вопросу повестки дня допускается только один вариант ответа");
        // Stops here so that a row with too many answers is not also reported for its total.
        return verdict;
    }
    // Compared only when both numbers are positive, so an empty vote is marked as null instead of
    // being an error. With 100 securities, 60 for and 40 against pass if several answers are
    // allowed, while 60 for alone is reported.
    if (securityCount.sign() > 0 && total.sign() > 0 && total != securityCount)
        verdict.errors << QStringLiteral("Количество голосов отличается от количества ц.б. на счёте");
    return verdict;
}

// Checks the group the current label belongs to, a question with its candidates, because in a
// cumulative vote only the sum over the group can be compared with the account. Rows that are not
// cumulative are ignored.
TVoteVerdict CheckCumulativeVotes(const QString& currentLabel, std::span<const TVote> rows, bool several,
                                  bool currentVote, const TBcd& securityCount)
{
    QList<TVote> cumulative;
    for (const TVote& row : rows)
        if (row.cumulative)
            cumulative << row;
    std::stable_sort(cumulative.begin(), cumulative.end(), [](const TVote& a, const TVote& b) {
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    // In label order a question comes before its candidates: the groups are the questions.
    QStringList groups;
    // A label opens a group unless it lies under one already found. From "2", "2.1", "2.2" and
    // "5.1" come the groups "2" and "5.1"; a candidate whose question is absent stands as its own
    // group.
    for (const TVote& row : cumulative)
        if (std::none_of(groups.begin(), groups.end(), [&row](const QString& group) {
                return row.label.startsWith(group + QLatin1Char('.'), Qt::CaseInsensitive);
            }))
            groups << row.label;

    TVoteVerdict verdict;
    for (const QString& group : groups) {
        if (!WithinGroup(currentLabel, group))
            continue;
        TBcd sumFor, sumAgainst, sumAbstain;
        // The multiplier is read from the question's own row only. Until that row is met, or if
        // its factor is blank or zero, 1 applies, so the expected total does not collapse to zero.
        TBcd factor(1);
        bool ownFor = false;
        bool ownAgainst = false;
        for (const TVote& row : cumulative) {
            if (WithinGroup(row.label, group)) {
                sumFor += VoteNumber(row.forCount);
                sumAgainst += VoteNumber(row.againstCount);
                sumAbstain += VoteNumber(row.abstainCount);
            }
            if (row.label == group) {
                factor = VoteNumber(row.factor);
                if (factor.isZero())
                    factor = TBcd(1);
            }
            // Notes what the current row itself answers, apart from the sums of the group. Against
            // and abstain share one flag because the same rule below applies to both.
            if (row.label == currentLabel) {
                ownFor = VoteNumber(row.forCount).sign() > 0;
                ownAgainst = VoteNumber(row.againstCount).sign() > 0 || VoteNumber(row.abstainCount).sign() > 0;
            }
        }
        const TBcd total = sumFor + sumAgainst + sumAbstain;
        if (total.isZero())
            verdict.nullVote = true;
        const bool onQuestion = currentLabel == group;
        // With a single answer, votes for are spread over the candidates, while against and
        // abstain are given on the question as a whole. "For" on "2" is therefore an error, and so
        // is "against" on "2.1".
        if (!several) {
            if (onQuestion && ownFor)
                verdict.errors << QStringLiteral(
                    "По данному кумулятивному вопросу доступен вариант \"За\" только для вариантов голосования");
            if (!onQuestion && ownAgainst)
                verdict.errors << QStringLiteral("По данному кумулятивному вопросу доступен вариант \"Против\" или "
                                                 "\"Воздержался\" только для вопроса - повестке дня");
            // Looks at the sums of the whole group, so votes for on "2.1" and against on "2" count
            // as two answers. It is reported on the question's row only, not again for each
            // candidate.
            const int answers = int(!sumFor.isZero()) + int(!sumAgainst.isZero()) + int(!sumAbstain.isZero());
            if (onQuestion && answers > 1)
                verdict.errors << QStringLiteral(
                    "По данному кумулятивному вопросу доступен только один вариант голосования");
        }
        // A candidate's row goes on to the total only when it is checked as the current vote.
        // Otherwise the question's row reports a wrong total once for the group.
        if (!currentVote && !onQuestion)
            continue;
        // With 100 securities and a factor of 3 the group must reach 300: 200 on "2.1" and 100 on
        // "2.2" pass, 200 alone does not. A total of zero is left to the null vote mark.
        if (total.sign() > 0 && total != securityCount * factor)
            verdict.errors << QStringLiteral("Общее количество голосов по кумулятивному вопросу отличается от "
                                             "количества ц.б. на счёте с учётом коэффициента умножения");
    }
    return verdict;
}

// Checks the dataset's current row, adds what it finds to the shared error list and returns true
// when this call added nothing. IsNullVote tells the caller separately that no votes were given,
// which is not an error by itself.
bool TVotingDetailSyntaxChecker::SyntaxCheckVote(TDataSet* DataSet, bool IsAvailableSeveral, bool& IsNullVote,
                                                 bool IsCurrentVote, const QString& ISIN, const QString& ActionIdent,
                                                 const TBcd& SecurityCount)
{
    IsNullVote = false;
    const TVote vote = VoteOfRow(*DataSet);
    const int bulletin = FindMeetingBulletinDocId(ActionIdent);
    // The database is asked only when votes were given and a bulletin exists. In all other cases
    // the security counts as admitted, so an empty row causes no admission error.
    const bool admitted = !(VoteTotal(vote).sign() > 0 && bulletin > 0) ||
                          SecurityAdmittedToQuestion(bulletin, vote.label, ISIN);
    if (vote.cumulative) {
        if (!admitted)
            AddErrors({QStringLiteral("Данная ценная бумага не допущена к голосованию по этому вопросу")});
        bool nullVote = false;
        // CheckCumulativeVote returns no result, so growth of the shared list shows whether it
        // found errors. The count is taken after the admission error was added, which is why
        // admitted has to be tested as well in the return.
        const int before = OrderSyntaxChecker().ListError().Count();
        CheckCumulativeVote(DataSet, IsAvailableSeveral, nullVote, IsCurrentVote, SecurityCount);
        IsNullVote = nullVote;
        return admitted && OrderSyntaxChecker().ListError().Count() == before;
    }
    // An ordinary question is judged by its own row, so no other rows are read or passed.
    const TVoteVerdict verdict = CheckVote(vote, {}, IsAvailableSeveral, IsCurrentVote, SecurityCount, admitted);
    AddErrors(verdict.errors);
    IsNullVote = verdict.nullVote;
    return verdict.errors.isEmpty();
}

// Gathers the rows the dataset currently shows, so a filter on it decides which votes are summed.
// For a correct group total the question and all its candidates must be visible.
void TVotingDetailSyntaxChecker::CheckCumulativeVote(TDataSet* DataSet, bool IsAvailableSeveral, bool& IsNullVote,
                                                     bool IsCurrentVote, const TBcd& SecurityCount)
{
    // The rows are read through a second cursor, so a pending edit is posted first to have its
    // counts included in the sums. The caller's dataset is therefore no longer in edit or insert
    // state afterwards.
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        DataSet->Post();
    const QString label = DataSet->FieldByName(QStringLiteral("issuer_label")).AsString();
    const QList<TVote> rows = ShownVotes(*DataSet);
    const TVoteVerdict verdict = CheckCumulativeVotes(label, rows, IsAvailableSeveral, IsCurrentVote, SecurityCount);
    AddErrors(verdict.errors);
    IsNullVote = verdict.nullVote;
}
