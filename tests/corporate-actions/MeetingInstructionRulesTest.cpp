// The decisions of the meeting instructions without a window: the vote rules
// of ordinary and cumulative questions, the checks of an instruction and of a
// rights holder, address lines of 70, the rights holders a registered owner
// gives, the members' list minimums, and on the chain's database the
// bulletin's questions in label order, the admission of a security, the
// owners' codes and lookup, and the vote check on a voting-details dataset.
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "editing/checks/SyntaxChecker.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include "MeetingBulletinFixture.h"

#include <utility>

namespace {

// Builds a vote that is not cumulative. Counts stay text, as they are typed, and an omitted one is
// an empty string, which the rules must read as no votes.
TVote Ordinary(const char* label, const char* forCount, const char* against = "", const char* abstain = "")
{
    return {.label = QString::fromLatin1(label),
            .forCount = QString::fromLatin1(forCount),
            .againstCount = QString::fromLatin1(against),
            .abstainCount = QString::fromLatin1(abstain)};
}

// Reuses Ordinary and adds the group data. Note the order of the arguments: the factor comes
// before the counts, so Cumulative("2", "3", "300") is label 2, factor 3 and 300 votes for.
TVote Cumulative(const char* label, const char* factor, const char* forCount, const char* against = "",
                 const char* abstain = "")
{
    TVote vote = Ordinary(label, forCount, against, abstain);
    vote.cumulative = true;
    vote.factor = QString::fromLatin1(factor);
    return vote;
}

// The expected texts are compared in full, so a changed word or quotation mark in the rules fails
// the tests. The database tests reuse them with the page index appended.
const QString kOneAnswer = QStringLiteral("По данному вопросу повестки дня допускается только один вариант ответа");
const QString kCount = QStringLiteral("Количество голосов отличается от количества ц.б. на счёте");
const QString kNotAdmitted = QStringLiteral("Данная ценная бумага не допущена к голосованию по этому вопросу");
const QString kForOnQuestion =
    QStringLiteral("По данному кумулятивному вопросу доступен вариант \"За\" только для вариантов голосования");
const QString kAgainstOnCandidate = QStringLiteral("По данному кумулятивному вопросу доступен вариант \"Против\" или "
                                                   "\"Воздержался\" только для вопроса - повестке дня");
const QString kOneCumulative = QStringLiteral("По данному кумулятивному вопросу доступен только один вариант голосования");
// The total that a cumulative group must reach is the securities multiplied by the factor: 100
// securities with the factor 3 make 300 votes.
const QString kCumulativeCount = QStringLiteral("Общее количество голосов по кумулятивному вопросу отличается от "
                                                "количества ц.б. на счёте с учётом коэффициента умножения");

} // namespace

TEST(MeetingInstructionRules, AnOrdinaryQuestionTakesOneAnswerAndTheSecuritiesOnTheAccount)
{
    struct Case
    {
        const char* description;
        TVote vote;
        bool several;
        // The quantity the votes are added up against. Zero switches the comparison off instead of
        // demanding zero votes.
        int securities;
        bool admitted;
        QStringList errors;
        // Separate from the errors: a row without a vote is accepted with an empty error list and
        // only this mark.
        bool nullVote;
    };
    // Allowing several answers lifts the one-answer rule but not the count: 100 for and 50 against
    // make the 150 securities and pass, while 100 for and 10 abstaining make 110 and fail. With
    // one answer allowed, 100 and 50 bring only the one-answer error, because their sum is right.
    const Case cases[] = {
        {"one answer for every security", Ordinary("1", "150"), false, 150, true, {}, false},
        {"for and against", Ordinary("1", "100", "50"), false, 150, true, {kOneAnswer}, false},
        {"a holder's proxy answers several ways", Ordinary("1", "100", "50"), true, 150, true, {}, false},
        {"several answers still add up", Ordinary("1", "100", "", "10"), true, 150, true, {kCount}, false},
        {"fewer votes than securities", Ordinary("1", "100"), false, 150, true, {kCount}, false},
        {"no count on the account: not compared", Ordinary("1", "100"), false, 0, true, {}, false},
        {"no vote: accepted, marked", Ordinary("1", ""), false, 150, true, {}, true},
        {"zeros are no vote", Ordinary("1", "0", "0", "0"), false, 150, true, {}, true},
        {"decimals compare by value", Ordinary("1", "150.00"), false, 150, true, {}, false},
        {"not admitted", Ordinary("2", "150"), false, 150, false, {kNotAdmitted}, false},
    };
    for (const Case& c : cases) {
        // The empty second argument is the list of rows forming a cumulative group; an ordinary
        // vote is judged without one.
        const TVoteVerdict verdict = CheckVote(c.vote, {}, c.several, false, TBcd(c.securities), c.admitted);
        EXPECT_EQ(verdict.errors, c.errors) << c.description;
        EXPECT_EQ(verdict.nullVote, c.nullVote) << c.description;
    }
    // Either argument is enough on its own, the first with HLDR or the second with DR. The
    // comparison respects case, so "hldr" does not count.
    EXPECT_TRUE(SeveralAnswersAllowed(QStringLiteral("HLDR"), QString()));
    EXPECT_TRUE(SeveralAnswersAllowed(QString(), QStringLiteral("DR")));
    EXPECT_FALSE(SeveralAnswersAllowed(QStringLiteral("hldr"), QStringLiteral("KVBR")));
}

TEST(MeetingInstructionRules, ACumulativeGroupSharesTheSecuritiesTimesItsFactor)
{
    // Question "2" with the factor 3 and the candidates "2.1" and "2.2", for 100 securities.
    struct Case
    {
        const char* description;
        std::vector<TVote> rows;
        const char* label;
        bool several;
        // False stands for the batch check, which leaves the total to the question's row so that a
        // wrong total is not reported again on every candidate. True stands for the editor, where
        // the row being edited must show the error itself.
        bool currentVote;
        QStringList errors;
        bool nullVote;
    };
    // The parameter "question" is the count against on the question's own row, while "first" and
    // "second" are counts for the two candidates. The count for on the question is left empty
    // here, as it is an error tested separately below.
    const auto group = [](const char* question, const char* first, const char* second, const char* firstAgainst = "",
                          const char* factor = "3") {
        // The ordinary row "1" must stay out of the sum. If its 100 votes were added, the valid
        // group of 200 and 100 would come to 400 instead of 300.
        return std::vector<TVote>{Cumulative("2", factor, "", question), Cumulative("2.1", factor, first, firstAgainst),
                                  Cumulative("2.2", factor, second), Ordinary("1", "100")};
    };
    // The target is 300 unless the factor is 0. Against on a candidate gives two errors in this
    // order, since 200 + 100 + 10 is 310; with several answers allowed, 200 + 90 + 10 is 300 and
    // passes. The mixed case also adds up to 300, so only the mixing is reported. Factor 0 is
    // taken as 1, which makes the target 100.
    const Case cases[] = {
        {"300 votes on the candidates, checked on the question", group("", "200", "100"), "2", false, false, {}, false},
        {"250 votes on the candidates", group("", "200", "50"), "2", false, false, {kCumulativeCount}, false},
        {"the batch check compares the count on the question only", group("", "200", "50"), "2.1", false, false, {},
         false},
        {"the editor compares it on any row of the group", group("", "200", "50"), "2.1", false, true,
         {kCumulativeCount}, false},
        {"against on a candidate", group("", "200", "100", "10"), "2.1", false, true,
         {kAgainstOnCandidate, kCumulativeCount}, false},
        {"against on a candidate, several answers allowed", group("", "200", "90", "10"), "2.1", true, true, {}, false},
        {"against on the question alone", group("300", "", ""), "2", false, false, {}, false},
        {"the question and its candidates mixed", group("150", "150", ""), "2", false, false, {kOneCumulative}, false},
        {"a group without a vote", group("", "", ""), "2", false, false, {}, true},
        {"factor 0 counts as 1", group("100", "", "", "", "0"), "2", false, false, {}, false},
        {"factor 0: 300 is too many", group("300", "", "", "", "0"), "2", false, false, {kCumulativeCount}, false},
    };
    for (const Case& c : cases) {
        // The label selects the row to check and the rows hold the whole set, from which the
        // function has to pick the group itself.
        const TVoteVerdict verdict = CheckCumulativeVotes(QString::fromLatin1(c.label), c.rows, c.several,
                                                          c.currentVote, TBcd(100));
        EXPECT_EQ(verdict.errors, c.errors) << c.description;
        EXPECT_EQ(verdict.nullVote, c.nullVote) << c.description;
    }

    // "За" on the question itself belongs to the candidates.
    const std::vector<TVote> forOnQuestion{Cumulative("2", "3", "300"), Cumulative("2.1", "3", "")};
    // The 300 votes equal 100 securities times 3, so the total is right and the only error is the
    // place where they were typed.
    EXPECT_EQ(CheckCumulativeVotes(QStringLiteral("2"), forOnQuestion, false, false, TBcd(100)).errors,
              QStringList{kForOnQuestion});
    // Two cumulative questions are two groups; "20" is no candidate of "2".
    const std::vector<TVote> two{Cumulative("2", "1", "", "100"), Cumulative("20", "1", "", "50")};
    // With the factor 1 each group needs 100 votes. Matching candidates by the bare prefix "2"
    // would add the 50 votes of "20" and turn a correct 100 into 150; a candidate's label needs
    // the dot after the question's label.
    EXPECT_EQ(CheckCumulativeVotes(QStringLiteral("2"), two, false, false, TBcd(100)).errors, QStringList());
    // The same rows seen from "20": its own 50 votes fall short of 100, and the 100 votes of "2"
    // do not help it.
    EXPECT_EQ(CheckCumulativeVotes(QStringLiteral("20"), two, false, false, TBcd(100)).errors,
              QStringList{kCumulativeCount});
    // A cumulative vote not admitted is refused before its group is looked at.
    EXPECT_EQ(CheckVote(forOnQuestion[1], forOnQuestion, false, false, TBcd(100), false).errors,
              QStringList{kNotAdmitted});
}

// A descriptor lists both page versions; the document's ISO set picks one:
// the foreign nominee holder's page from set 5.0 (key 24) on and for a
// document of no known set, the first page for the earlier sets.
TEST(MeetingInstructionRules, TheDocumentsSetChoosesThePageVersion)
{
    // Each pair is a schema key and the expected page version. The keys 23 and 24 hold the switch
    // from both sides, and 0 is the document without a known set.
    const std::pair<int, int> cases[] = {{0, 2}, {19, 1}, {20, 1}, {22, 1}, {23, 1}, {24, 2}, {25, 2}};
    for (const auto& [schemaId, version] : cases)
        EXPECT_EQ(MeetingPageVersionOfSchema(schemaId), version) << "schema " << schemaId;
}

// The order is that of text, not of numbers: "10" comes before "2", and "3.10" between "3.1" and
// "3.2". A question still precedes its candidates, because a shorter label sorts before a longer
// one that begins with it.
TEST(MeetingInstructionRules, QuestionsComeInLabelOrderComparedAsText)
{
    QStringList labels{QStringLiteral("3.2"), QStringLiteral("10"),  QStringLiteral("3.1"), QStringLiteral("2"),
                       QStringLiteral("3"),   QStringLiteral("3.10"), QStringLiteral("1")};
    // The comparison has to be a strict "less", false for two equal labels, or the sort has no
    // defined result.
    std::stable_sort(labels.begin(), labels.end(), QuestionLabelLess);
    EXPECT_EQ(labels.join(QLatin1Char(' ')), QStringLiteral("1 10 2 3 3.1 3.10 3.2"));
}

TEST(MeetingInstructionRules, AnAddressIsCutIntoLinesOfSeventy)
{
    struct Case
    {
        int length;
        QList<int> lines;
    };
    // An empty address gives no lines at all, not one empty line. A length of exactly 70 must not
    // leave an empty second line, and 71 leaves one character for it; 150 is cut into 70, 70 and
    // 10.
    const Case cases[] = {{0, {}}, {1, {1}}, {70, {70}}, {71, {70, 1}}, {150, {70, 70, 10}}, {350, {70, 70, 70, 70, 70}}};
    for (const Case& c : cases) {
        // Cyrillic letters count as one character each.
        QString address;
        // Cycles through two Cyrillic letters and a digit. Each is one QChar, but the letters take
        // two bytes in UTF-8, so a cut measured in bytes would come too early and fail the
        // lengths.
        for (int i = 0; i < c.length; ++i)
            address += QChar(u"Ая0"[i % 3]);
        const QStringList lines = SplitAddress(address);
        QList<int> lengths;
        for (const QString& line : lines)
            lengths << int(line.size());
        EXPECT_EQ(lengths, c.lines) << c.length;
        // The lengths alone would not notice a changed or reordered character; joining the lines
        // without a separator must give back the address exactly.
        EXPECT_EQ(lines.join(QString()), address);
    }
    // Five lines of 70 hold 350 characters, the longest case above.
    EXPECT_EQ(kMaxAddressLines, 5);
}

TEST(MeetingInstructionRules, AnOwnerGivesAHolderPerCodeOrOneWithItsWholeNameAndAddress)
{
    const TRegisteredOwner owner{.shareholderId = 7,
                                 .name = QStringLiteral("Общество с ограниченной ответственностью «Ромашка-Инвест»"),
                                 .address = QString(150, QLatin1Char('a')),
                                 .postCode = QStringLiteral("119034"),
                                 .country = QStringLiteral("RU")};
    // Guards the test data: the later check that the name is never cut says something about a cut
    // at 40 only while the name is longer than that.
    ASSERT_GT(owner.name.size(), 40);
    const QList<TRightsHolderRow> coded = RightsHoldersOfOwner(
        owner, {{QStringLiteral("LEI-1"), QStringLiteral("LEI")}, {QStringLiteral("OGRN-2"), QStringLiteral("KVBR")}});
    // One row per code, in the order given. The comparison covers the whole row, so it also shows
    // that the owner's name, country and address are not copied beside a code; a holder may be
    // known by only one of these.
    EXPECT_EQ(coded, (QList<TRightsHolderRow>{{.ident = QStringLiteral("LEI-1"), .issuer = QStringLiteral("LEI")},
                                              {.ident = QStringLiteral("OGRN-2"), .issuer = QStringLiteral("KVBR")}}));

    // Without codes the owner falls back to a single row made of its name and address.
    const QList<TRightsHolderRow> named = RightsHoldersOfOwner(owner, {});
    // Stops the test here if the row is absent, since the checks below index into the list.
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named[0].name, owner.name) << "the whole name, never cut";
    EXPECT_EQ(named[0].country, QStringLiteral("RU"));
    EXPECT_EQ(named[0].postCode, QStringLiteral("119034"));
    EXPECT_EQ(named[0].addressLines, SplitAddress(owner.address));
    // The 150 characters of the address make lines of 70, 70 and 10.
    EXPECT_EQ(named[0].addressLines.size(), 3);

    // With neither code nor name there is still one row, but a blank one. The address "x" is
    // dropped, in keeping with the rule that a holder's address needs a name.
    const QList<TRightsHolderRow> nameless = RightsHoldersOfOwner(TRegisteredOwner{.address = QStringLiteral("x")}, {});
    EXPECT_EQ(nameless, QList<TRightsHolderRow>{TRightsHolderRow{}});
}

TEST(MeetingInstructionRules, AnInstructionsOwnerProxyHoldersAndStorageAreChecked)
{
    const QString bothOwnerAndHolders =
        QStringLiteral("Поля \"Идентификатор владельца счета\" или \"Организация, присвоившая код\" и блок \"Держатель "
                       "прав\" не должны быть заполненны одновременно");
    const QString bothOwnerAndProxy =
        QStringLiteral("Поля \"Идентификатор владельца счета\" или \"Организация, присвоившая код\" и поле "
                       "\"Доверенное лицо\" не должны быть заполненны одновременно");
    const QString twoHolders = QStringLiteral("Должно быть указано не менее 2 держателей прав");
    using enum TInstructionList;
    struct Case
    {
        const char* description;
        TInstructionList list;
        TInstructionEntry entry;
        // Each fault pairs the message with the names of the controls it concerns. The list of
        // names is empty where the fault belongs to the holders as a whole.
        QList<TRuleFault> faults;
    };
    // No holders is allowed, exactly one is not. An owner together with one holder reports only
    // the conflict on the instructions list, not the minimum of two as well, whereas the same
    // entry among the owners who did not vote reports the minimum only. The undisclosed list
    // ignores the number of holders and checks the storage code. The organisation field alone is
    // enough to conflict with a proxy, even when the proxy is a known value.
    const Case cases[] = {
        {"two holders", Instructions, {.rightsHolders = 2}, {}},
        {"no holder", Instructions, {}, {}},
        {"one holder", Instructions, {.rightsHolders = 1}, {{twoHolders, {}}}},
        {"receipts' owner alone", Instructions, {.ownerIdent = QStringLiteral("DR"), .orgIssuer = QStringLiteral("KVBR")},
         {}},
        {"owner with holders", Instructions, {.ownerIdent = QStringLiteral("DR"), .rightsHolders = 1},
         {{bothOwnerAndHolders, {QStringLiteral("OwnerIdentComboBox"), QStringLiteral("OrgIssuerComboBox")}}}},
        {"organisation with a proxy", Instructions,
         {.orgIssuer = QStringLiteral("KVBR"), .proxy = QStringLiteral("HLDR")},
         {{bothOwnerAndProxy, {QStringLiteral("ProxyComboBox")}}}},
        {"a typed proxy", Instructions, {.proxy = QStringLiteral("Иванов")},
         {{QStringLiteral("Значение \"Иванов\" поля \"Доверенное лицо\" отсутствует в справочнике"),
           {QStringLiteral("ProxyComboBox")}}}},
        {"not voted with one holder", NotVotedOwners, {.ownerIdent = QStringLiteral("DR"), .rightsHolders = 1},
         {{twoHolders, {}}}},
        {"not voted: the proxy is not theirs", NotVotedOwners, {.proxy = QStringLiteral("Иванов")}, {}},
        {"undisclosed: a known storage code", UnopenedList, {.storageCode = QStringLiteral("SHHE")}, {}},
        {"undisclosed: a typed storage code", UnopenedList, {.storageCode = QStringLiteral("XXXX"), .rightsHolders = 1},
         {{QStringLiteral("Значение \"XXXX\" поля \"Код места хранения\" отсутствует в справочнике"),
           {QStringLiteral("StorageCodeComboBox")}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstructionFaults(c.list, c.entry), c.faults) << c.description;

    // Runs over the whole list of codes, so a code added later is expected to need no BIC unless
    // this condition is extended too.
    for (const QString& code : StorageCodes())
        EXPECT_EQ(StorageBicRequired(code), code == QLatin1String("NCSD") || code == QLatin1String("ICSD")) << code.toStdString();
}

TEST(MeetingInstructionRules, ARightsHolderIsKnownByOneOfBicIdentifierAndName)
{
    const QString oneOf = QStringLiteral("Может быть заполнено одно из полей: BIC держателя прав, Идентификатор держателя "
                                         "прав, Наименование держателя прав");
    const QString issuerAlone = QStringLiteral("Поле \"Организация, присвоившая код\" заполняется только если указан "
                                               "\"Идентификатор держателя прав\"");
    // The captions are Cyrillic and need fromUtf8; the fromLatin1 used for labels and counts would
    // garble them and the texts would not match.
    const auto empty = [](const char* caption) {
        return QStringLiteral("Поле \"%1\" должно быть пустым, если не заполнено поле \"Наименование держателя прав\"")
            .arg(QString::fromUtf8(caption));
    };
    const QString addressAlone =
        QStringLiteral("Адрес должен быть пустым, если не заполнено поле \"Наименование держателя прав\"");
    struct Case
    {
        const char* description;
        TRightsHolderEntry entry;
        QList<TRuleFault> faults;
    };
    // A conflict between identifying fields names all three controls, even the identifier that was
    // left empty. An address without a name gives a separate fault for the country, the postal
    // code and the lines, in that order. The address enters the check only as a number of lines,
    // not as text.
    const Case cases[] = {
        {"a BIC", {.bic = QStringLiteral("MICEXRUMMXX")}, {}},
        {"an identifier with its issuer", {.ident = QStringLiteral("LEI-1"), .issuer = QStringLiteral("LEI")}, {}},
        {"a name with its address",
         {.name = QStringLiteral("Иванов"), .country = QStringLiteral("RU"), .postCode = QStringLiteral("1"),
          .addressLines = 2},
         {}},
        {"a BIC and a name", {.bic = QStringLiteral("B"), .name = QStringLiteral("N"), .addressLines = 1},
         {{oneOf,
           {QStringLiteral("HolderBicEdit"), QStringLiteral("HolderIdentCodeEdit"), QStringLiteral("HolderNameMemo")}}}},
        {"an issuer alone", {.issuer = QStringLiteral("LEI")}, {{issuerAlone, {QStringLiteral("OrgIssuerEdit")}}}},
        {"an address without a name",
         {.ident = QStringLiteral("I"), .issuer = QStringLiteral("LEI"), .country = QStringLiteral("RU"),
          .postCode = QStringLiteral("1"), .addressLines = 1},
         {{empty("Страна"), {QStringLiteral("CountryCodeEdit")}},
          {empty("Почтовый индекс"), {QStringLiteral("PostCodeEdit")}},
          {addressAlone, {QStringLiteral("ISOAddressFrame")}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightsHolderFaults(c.entry), c.faults) << c.description;
    // These are the opposite direction of the faults above: an identifier calls for its issuer and
    // a name calls for an address, while an empty field calls for nothing.
    EXPECT_TRUE(HolderIssuerRequired(QStringLiteral("LEI-1")));
    EXPECT_FALSE(HolderIssuerRequired(QString()));
    EXPECT_TRUE(HolderNeedsAddress(QStringLiteral("Иванов")));
    EXPECT_FALSE(HolderNeedsAddress(QString()));
}

TEST(MeetingInstructionRules, EachPageVersionNamesItsListAndTheTextOfAnEmptyOne)
{
    QStringList seen;
    // Flattens every member into one line of text, so that a single comparison covers its
    // attributes, the order of the members and their number. The two flags print as 1 or 0.
    for (const TMeetingInstructionMember& member : MeetingInstructionMembers())
        seen << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(QLatin1String(member.uid), InstructionsQueryName(member.list))
                    .arg(ListHasRightsHolders(member.list))
                    .arg(ListHasVotingDetails(member.list))
                    .arg(QString::fromUtf8(member.tabCaption), QString::fromUtf8(member.minEntriesMessage));
    // Both versions of a page share the list, the flags and the texts, and differ in the
    // identifier. Only CA041 has voting details, and CA043 has neither details nor rights holders,
    // which agrees with its list ignoring the number of holders.
    EXPECT_EQ(seen, (QStringList{
                        "CA041_1 InstructionsQuery 1 1 Инструкция по голосованию Необходимо указать инструкции",
                        "CA041_2 InstructionsQuery 1 1 Инструкция по голосованию Необходимо указать инструкции",
                        "CA042_1 NotVotedOwnersQuery 1 0 Список не голосовавших владельцев Необходимо указать не "
                        "голосовавших владельцев",
                        "CA042_2 NotVotedOwnersQuery 1 0 Список не голосовавших владельцев Необходимо указать не "
                        "голосовавших владельцев",
                        "CA043_1 UnopenedListQuery 0 0 Список нераскрывшихся НД Необходимо указать нераскрывшихся "
                        "владельцев",
                        "CA043_2 UnopenedListQuery 0 0 Список нераскрывшихся НД Необходимо указать нераскрывшихся "
                        "владельцев",
                    }));
    EXPECT_EQ(MeetingInstructionMember(QStringLiteral("CA042_2"))->version, 2);
    // An unknown identifier gives a null pointer, so a caller has to test the result before using
    // it.
    EXPECT_EQ(MeetingInstructionMember(QStringLiteral("CA044_1")), nullptr);
}

// Adds to the base fixture one edit order, whose id owns the voting details, and the helpers that
// create and fill them.
class MeetingInstructionRulesDb : public MeetingInstructionTest
{
protected:
    // The voting details of a new instruction of a new CA041, made from the bulletin.
    std::unique_ptr<TKVBBatchQuery> Details(const QString& meeting, int& made)
    {
        // The caller owns the returned dataset and reads the new rows straight from it. The number
        // of rows made comes back through the reference.
        auto details = std::make_unique<TKVBBatchQuery>();
        details->SetConnection(ThreadDU().prior());
        details->SetLockType(ltBatchOptimistic);
        details->SetSQLText(QStringLiteral("select * from iso_voting_details where doc_id = :doc_id "
                                           "order by instructions_id, voting_details_id"));
        // The id has to be bound before Open, because the query selects by it.
        details->ParamByName(QStringLiteral("doc_id")).Value = m_doc;
        details->Open();
        // The 41 is the instruction's id: each appended row carries it in instructions_id.
        made = AppendVotingDetails(*details, m_doc, 41, meeting);
        return details;
    }

    // The row of the label made current, its counts typed.
    static void Vote(TDataSet& details, const QString& label, const QString& forCount, const QString& against = {})
    {
        // Stops with the cursor on the first row with the label. The label has to be present,
        // since a miss is not reported and the edit below works on the current row.
        for (details.First(); !details.Eof(); details.Next())
            if (details.FieldByName(QStringLiteral("issuer_label")).AsString() == label)
                break;
        details.Edit();
        details.FieldByName(QStringLiteral("for_count")).SetAsString(forCount);
        // An omitted count is written as an empty string and so wipes the one left by an earlier
        // call. The abstain count is not touched.
        details.FieldByName(QStringLiteral("against_count")).SetAsString(against);
        details.Post();
    }

    // Set by SetUp for each test; Details uses it both to select rows and to append them.
    int m_doc = 0;

    void SetUp() override
    {
        // The base fixture has to run first. A skip or a fatal failure inside it only leaves its
        // own function, so the state is tested afterwards, before an order is added.
        MeetingInstructionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_doc = AddEditOrder(163, QStringLiteral("CA041-1"));
    }
};

TEST_F(MeetingInstructionRulesDb, TheNewestBulletinGivesTheQuestionsInLabelOrder)
{
    // An earlier bulletin of the same meeting with a question "9" that must not turn up in the
    // result. The apostrophe in the meeting's code would end a text literal if the code were
    // pasted into the SQL.
    const int older = AddBulletin(QStringLiteral("MEET'1"));
    AddQuestion(older, QStringLiteral("9"));
    AddFixtureBulletin(QStringLiteral("MEET'1"));
    int made = 0;
    const std::unique_ptr<TKVBBatchQuery> details = Details(QStringLiteral("MEET'1"), made);
    EXPECT_EQ(made, 4);
    QStringList rows;
    for (details->First(); !details->Eof(); details->Next())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(details->FBNS(QStringLiteral("issuer_label")), details->FBNS(QStringLiteral("cumulative")),
                         details->FBNS(QStringLiteral("cumulative_factor")), details->FBNS(QStringLiteral("description")),
                         details->FBNS(QStringLiteral("instructions_id")));
    // The factor is empty for ordinary questions, 2 for the cumulative question and 0 for its
    // candidate. The candidate's own 0 is therefore not the multiplier of the group; the
    // question's row supplies it.
    EXPECT_EQ(rows, (QStringList{"1 N  Вопрос 1 41", "2 N  Вопрос 2 41", "3 Y 2 Вопрос 3 41", "3.1 Y 0 Вопрос 3.1 41"}));

    // Starts at -1 so that the 0 below proves the count was written and not just left alone.
    int none = -1;
    EXPECT_EQ(Details(QStringLiteral("NO MEETING"), none)->RecordCount(), 0);
    EXPECT_EQ(none, 0) << "no bulletin, no voting details";
}

TEST_F(MeetingInstructionRulesDb, ABulletinAdmitsASecurityToTheQuestionsItBindsOrToAllWhenItBindsNone)
{
    // In this bulletin question "2" is bound to the other security only, so the same question
    // answers differently for the two ISINs.
    const int bulletin = AddFixtureBulletin(QStringLiteral("MEET-2"));
    EXPECT_TRUE(SecurityAdmittedToQuestion(bulletin, QStringLiteral("1"), kMeetingIsin));
    EXPECT_FALSE(SecurityAdmittedToQuestion(bulletin, QStringLiteral("2"), kMeetingIsin));
    EXPECT_TRUE(SecurityAdmittedToQuestion(bulletin, QStringLiteral("2"), kOtherIsin));
    // Pasted between quotes, this label would make a condition that holds for every row. Bound as
    // a value it is just a label that no question has, and the answer is no.
    EXPECT_FALSE(SecurityAdmittedToQuestion(bulletin, QStringLiteral("1' or '1' = '1"), kMeetingIsin))
        << "the label is bound, never part of the statement";

    // A bulletin whose question has no securities bound to it: the absence of bindings means no
    // restriction, not a refusal.
    const int unbound = AddBulletin(QStringLiteral("MEET-3"));
    AddQuestion(unbound, QStringLiteral("1"));
    EXPECT_TRUE(SecurityAdmittedToQuestion(unbound, QStringLiteral("1"), kOtherIsin));
}

TEST_F(MeetingInstructionRulesDb, TheVoteCheckReportsIntoTheErrorListOverTheInstructionsRows)
{
    AddFixtureBulletin(QStringLiteral("MEET-4"));
    int made = 0;
    const std::unique_ptr<TKVBBatchQuery> details = Details(QStringLiteral("MEET-4"), made);
    // One round of the editor's check: type the counts, start a new error list, check, and return
    // the result with the collected texts. Rows keep their counts between rounds, so the order of
    // the calls below matters.
    const auto check = [&](const QString& label, const QString& forCount, const QString& against, bool several,
                           bool& nullVote) {
        // Leaves the cursor on the voted row. The check takes no label and works on the row that
        // is current.
        Vote(*details, label, forCount, against);
        // Has to precede every check, or the errors of the previous round would be counted with
        // the new ones.
        OrderSyntaxChecker().BeginChecking();
        const bool ok = TVotingDetailSyntaxChecker::SyntaxCheckVote(details.get(), several, nullVote, true, kMeetingIsin,
                                                                    QStringLiteral("MEET-4"), TBcd(150));
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << QStringLiteral("%1 %2").arg(info.Description).arg(info.PageIndex);
        return std::make_pair(ok, texts);
    };
    bool nullVote = false;
    EXPECT_EQ(check(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("50"), false, nullVote),
              std::make_pair(false, QStringList{kOneAnswer + QStringLiteral(" -1")}));
    // The same 100 and 50 as before, now with several answers allowed: they add up to 150 and
    // nothing is reported.
    EXPECT_EQ(check(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("50"), true, nullVote),
              std::make_pair(true, QStringList()));
    EXPECT_EQ(check(QStringLiteral("1"), QStringLiteral("100"), QString(), false, nullVote),
              std::make_pair(false, QStringList{kCount + QStringLiteral(" -1")}));
    // The 150 votes match the account, so the only error is that the meeting's security is not
    // bound to question "2".
    EXPECT_EQ(check(QStringLiteral("2"), QStringLiteral("150"), QString(), false, nullVote),
              std::make_pair(false, QStringList{kNotAdmitted + QStringLiteral(" -1")}));
    // The same question without a vote is accepted: admission matters only once something is
    // voted.
    EXPECT_EQ(check(QStringLiteral("2"), QString(), QString(), false, nullVote), std::make_pair(true, QStringList()));
    EXPECT_TRUE(nullVote);

    // "3" with the factor 2: 300 votes for its candidate "3.1".
    EXPECT_EQ(check(QStringLiteral("3.1"), QStringLiteral("200"), QString(), false, nullVote),
              std::make_pair(false, QStringList{kCumulativeCount + QStringLiteral(" -1")}));
    // 150 securities times the factor 2 of question "3" make 300. The candidate's row holds 0,
    // which would count as 1 and give 150, so this passes only with the factor of the question's
    // row.
    EXPECT_EQ(check(QStringLiteral("3.1"), QStringLiteral("300"), QString(), false, nullVote),
              std::make_pair(true, QStringList()));
    // The flag was true after the blank vote on "2"; the check has to clear it, not only set it.
    EXPECT_FALSE(nullVote);
    // Adding up a group means reading other rows, so the cursor must be brought back for the
    // editor to go on with the row it was on.
    EXPECT_EQ(details->FBNS(QStringLiteral("issuer_label")), QStringLiteral("3.1")) << "the checked row stays current";
}

TEST_F(MeetingInstructionRulesDb, TheOwnersOfTheMeetingsOwnerListsAreListedWithTheirCodes)
{
    const int list = AddOwnerList(QStringLiteral("MEET'5"));
    const int owner = AddOwner(list, QStringLiteral("ACC-OWNER"), QStringLiteral("01"), QStringLiteral("Владелец"),
                               QStringLiteral("Москва"), QStringLiteral("150"));
    AddOwner(list, QStringLiteral("ACC-NOMINEE"), QStringLiteral("02"), QStringLiteral("Номинальный держатель"),
             QStringLiteral("Москва"), QStringLiteral("300"));
    // The codes are added in reverse order on purpose, so that the sorted result below cannot come
    // from the order of insertion.
    AddOwnerCode(owner, QStringLiteral("LEI-2"), QStringLiteral("LEI"));
    AddOwnerCode(owner, QStringLiteral("LEI-1"), QStringLiteral("KVBR"));

    // Runs the lookup for one kind of list and one security, and reduces every row to account,
    // quantity and postal code. RegisteredOwnersSql fills the values while it builds the text, so
    // it must be called before they are read.
    const auto accounts = [](TInstructionList kind, const QString& isin) {
        QList<QVariant> values;
        // The lookup binds its values by position; the test's query by name.
        const QString sql =
            RegisteredOwnersSql(kind, QStringLiteral("MEET'5"), isin, values).replace(QLatin1String(":p"), QLatin1String(":P"));
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql,
                                                                QVariantList(values.begin(), values.end()));
        QStringList rows;
        for (; !query->Eof(); query->Next())
            rows << query->FBNS(QStringLiteral("account_code")) + QLatin1Char(' ') +
                        query->FBNS(QStringLiteral("total_quantity")) + QLatin1Char(' ') +
                        query->FBNS(QStringLiteral("index"));
        return rows;
    };
    // The kind of list decides which accounts are offered: the instructions get the account added
    // with "01", the undisclosed list the nominee added with "02".
    EXPECT_EQ(accounts(TInstructionList::Instructions, kMeetingIsin), QStringList{"ACC-OWNER 150 119034"});
    EXPECT_EQ(accounts(TInstructionList::UnopenedList, kMeetingIsin), QStringList{"ACC-NOMINEE 300 119034"});
    // The owner has no balance in the other security, yet its row stays with an empty quantity,
    // hence the two spaces. A condition on the security that applied to the whole row would lose
    // the owner.
    EXPECT_EQ(accounts(TInstructionList::NotVotedOwners, kOtherIsin), QStringList{"ACC-OWNER  119034"})
        << "another security narrows only the balances";

    const QList<TOwnerCode> codes = OwnerCodes(owner);
    ASSERT_EQ(codes.size(), 2);
    // Ordered by the code's id, each with its own issuer: LEI-1 with KVBR, then LEI-2 with LEI.
    EXPECT_EQ(codes[0].id + codes[0].issuer + codes[1].id + codes[1].issuer, QStringLiteral("LEI-1KVBRLEI-2LEI"));
    // No codes is an empty list, the input for which RightsHoldersOfOwner falls back to the name
    // and address.
    EXPECT_TRUE(OwnerCodes(owner + 1).isEmpty());
}
