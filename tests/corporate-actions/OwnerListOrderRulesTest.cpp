// The decisions of the owner-list order pages over plain values: the
// refusals before the owner-list editor opens, the findings of the checks of
// orders 62 and 63 with their texts, what saving writes, the edits' locks,
// the notice of consent's list type and the lookups with their values bound.
#include "pages/corporate-actions/ownerlists/OwnerListOrderRules.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

// The expected texts are spelled out here word for word, so a changed word in the rules fails the
// tests. kNoPurpose and kNoPrimaryList are expected both from the refusals before the editor and
// from the check of order 62, so the two places have to keep the same wording.
const QString kNoReference = QStringLiteral("Формирование списка невозможно. Необходимо заполнить поле \"Референс КД КВБ\"");
const QString kNoPurpose = QStringLiteral("Формирование списка невозможно. Необходимо указать назначение");
const QString kNoPrimaryList = QStringLiteral("Формирование изменений списка невозможно. Необходимо зарегистрировать "
                                              "первичный список владельцев ценных бумаг распоряжением с назначением NEWM");
const QString kNoRests = QStringLiteral("В блоке \"Раскрытие остатка\" необходимо указать ценные бумаги, по которым "
                                        "формируется список");
const QString kUnknownForChanges =
    QStringLiteral("В ПО \"Талв\" не зарегистрировано корпоративное действие, указанное в поле \"Референс КД КВБ\". При "
                   "формировании изменений списка будет доступно только дораскрытие нераскрытого остатка");

// The facts of an order that passes: a found reference, an answered notification that is also the
// newest (UV-2 both times) and one security in the rests. Each case takes a fresh copy and changes
// only what it is about. The flags not set here, such as registerListForAccount, stay at the
// struct's defaults, and the cases that turn them on count on those being false.
TOrder62Facts Ready()
{
    TOrder62Facts f;
    f.purpose = QStringLiteral("NEWM");
    f.reference = QStringLiteral("CA-1");
    f.referenceFound = true;
    f.corpActionId = 7;
    f.corpActionStatus = QStringLiteral("OLPROGRESS");
    f.account = QStringLiteral("MS0000000011");
    f.answeredNum = QStringLiteral("UV-2");
    f.newestAdviceNum = QStringLiteral("UV-2");
    f.newestAdviceDate = QDate(2026, 3, 5);
    f.restCount = 1;
    return f;
}

TEST(OwnerListOrderRules, TheOwnerListEditorIsRefusedWithTheTextAndControlOfEachReason)
{
    // The table also fixes the order of the checks: "no purpose" clears the reference as well and
    // still expects the purpose's text, so the purpose is looked at first. A missing reference has
    // one text but two controls, edReferenceKD under NEWM and edDestination under AMND. For AMND
    // an unknown reference has a text of its own and is the one case that expects the refusal's
    // third field to be true.
    const struct
    {
        const char* what;
        std::function<void(TOrder62Facts&)> change;
        // An empty optional means that nothing is refused and the editor may open.
        std::optional<TOwnerListRefusal> expected;
    } cases[] = {
        {"ready", [](TOrder62Facts&) {}, std::nullopt},
        {"NEWM without reference", [](TOrder62Facts& f) { f.reference.clear(); },
         TOwnerListRefusal{kNoReference, QStringLiteral("edReferenceKD")}},
        {"no purpose", [](TOrder62Facts& f) { f.purpose.clear(); f.reference.clear(); },
         TOwnerListRefusal{kNoPurpose, QStringLiteral("edDestination")}},
        {"AMND before the primary list",
         [](TOrder62Facts& f) { f.purpose = QStringLiteral("AMND"); f.corpActionStatus = QStringLiteral("OLNEW"); },
         TOwnerListRefusal{kNoPrimaryList, QStringLiteral("edDestination")}},
        {"AMND before the primary list, GS161 mode",
         [](TOrder62Facts& f) {
             f.purpose = QStringLiteral("AMND");
             f.corpActionStatus = QStringLiteral("OLNEW");
             // With the same purpose and status as the case before, this flag alone lifts the
             // refusal for the missing primary list.
             f.gs161Mode = true;
         },
         std::nullopt},
        {"AMND before the primary list, a register list of the account",
         [](TOrder62Facts& f) {
             f.purpose = QStringLiteral("AMND");
             f.corpActionStatus = QStringLiteral("OLNEW");
             // A register list for the account stands in for the primary list, so changes are
             // accepted although the corporate action is still in OLNEW.
             f.registerListForAccount = true;
         },
         std::nullopt},
        {"AMND without reference",
         [](TOrder62Facts& f) { f.purpose = QStringLiteral("AMND"); f.reference.clear(); f.corpActionId = -1; },
         TOwnerListRefusal{kNoReference, QStringLiteral("edDestination")}},
        {"AMND with an unknown reference",
         [](TOrder62Facts& f) { f.purpose = QStringLiteral("AMND"); f.referenceFound = false; f.corpActionId = -1; },
         TOwnerListRefusal{kUnknownForChanges, QStringLiteral("edDestination"), true}},
        {"no rests", [](TOrder62Facts& f) { f.restCount = 0; },
         TOwnerListRefusal{kNoRests, QStringLiteral("edDestination")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew on each pass, because the change functions alter the facts in place and one
        // case must not reach the next.
        TOrder62Facts facts = Ready();
        c.change(facts);
        const auto refusal = OwnerListRefusal(facts);
        // Presence is compared before the contents, since the lines below dereference both
        // optionals. A mismatch here ends the whole test, so the cases after it are not run.
        ASSERT_EQ(refusal.has_value(), c.expected.has_value()) << (refusal ? refusal->text.toStdString() : "");
        if (refusal)
            EXPECT_EQ(*refusal, *c.expected) << refusal->text.toStdString();
    }
}

TEST(OwnerListOrderRules, TheOrder62CheckFindsReplacementChangesNewerNotificationsAndUnknownReferences)
{
    // The account number inside this text is the one Ready() sets; changing it there means
    // changing it here.
    const QString replacement = QStringLiteral("Отправка распоряжения с назначением NEWM приведет к замене ранее "
                                               "предоставленного списка владельцев ценных бумаг по счету MS0000000011.");
    const TOwnerListFinding unknown{true,
                                    QStringLiteral("Указан неизвестный «Референс КД КВБ». Невозможно обеспечить "
                                                   "полноценную проверку распоряжения и формируемого списка."),
                                    QStringLiteral("edReferenceKD")};
    // The findings come as a list with a flag, a text and a control each. The flag is true for the
    // replacement, the newer notification and the unknown reference, and false for a missing
    // primary list or purpose. The case of the unknown reference also makes the newest
    // notification "X", different from the answered UV-2, yet expects one finding: without a
    // corporate action the notifications are not compared.
    const struct
    {
        const char* what;
        std::function<void(TOrder62Facts&)> change;
        QList<TOwnerListFinding> expected;
        // Filled through the second argument of Order62Findings. Of these cases just the two about
        // replacing a list expect it, as the finding's own text behind the prefix "Предупреждение:
        // "; the newer notification and the unknown reference leave it empty.
        QString important;
    } cases[] = {
        {"nothing to say", [](TOrder62Facts&) {}, {}, QString()},
        {"NEWM over a registered list", [](TOrder62Facts& f) { f.registerListForAccount = true; },
         {{true, replacement, QStringLiteral("edDepoAcc1")}}, QStringLiteral("Предупреждение: ") + replacement},
        {"NEWM after an executed NEWM", [](TOrder62Facts& f) { f.executedNewmExists = true; },
         {{true, replacement, QStringLiteral("edDepoAcc1")}}, QStringLiteral("Предупреждение: ") + replacement},
        {"AMND over OLNEW",
         [](TOrder62Facts& f) { f.purpose = QStringLiteral("AMND"); f.corpActionStatus = QStringLiteral("OLNEW"); },
         {{false, kNoPrimaryList, QStringLiteral("edDestination")}}, QString()},
        {"a newer notification", [](TOrder62Facts& f) { f.newestAdviceNum = QStringLiteral("UV-3"); },
         {{true, QStringLiteral("Получены новые Уведомления (запросы по КД) UV-3 , 5 марта 2026, проверьте список"),
           QStringLiteral("edAndwNum")}},
         QString()},
        {"an unknown reference",
         [](TOrder62Facts& f) { f.corpActionId = -1; f.referenceFound = false; f.newestAdviceNum = QStringLiteral("X"); },
         {unknown}, QString()},
        {"no purpose", [](TOrder62Facts& f) { f.purpose.clear(); },
         {{false, kNoPurpose, QStringLiteral("edDestination")}}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOrder62Facts facts = Ready();
        c.change(facts);
        // Declared inside the loop, so a text left by an earlier case cannot pass for the result
        // of this one.
        QString important;
        const QList<TOwnerListFinding> found = Order62Findings(facts, &important);
        // The message checks for an empty list first, because a failure may be that nothing was
        // found and first() needs an element.
        EXPECT_EQ(found, c.expected) << (found.isEmpty() ? std::string() : found.first().text.toStdString());
        EXPECT_EQ(important, c.important);
    }
}

TEST(OwnerListOrderRules, SavingWritesTheInitiatorUnknownIncomingNumberAndTheOnlyRestsSecurity)
{
    // The three values are cleaned or filled in on the way: the spaces around the initiator's code
    // go, an empty incoming number becomes UKWN, and the single security "SEC062 " is taken over
    // without its trailing space.
    const TOrder62Saved one = Order62Saved(QStringLiteral(" MC0001200000 "), QString(), {QStringLiteral("SEC062 ")});
    EXPECT_EQ(one.ownerCode, QStringLiteral("MC0001200000"));
    EXPECT_EQ(one.inDocNum, QStringLiteral("UKWN"));
    // Comparing with a filled optional checks in one step that a value is present and what it is.
    EXPECT_EQ(one.codeRest, std::optional<QString>(QStringLiteral("SEC062")));
    const TOrder62Saved two =
        Order62Saved(QStringLiteral("MC0001200000"), QStringLiteral("IN-1"), {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(two.inDocNum, QStringLiteral("IN-1"));
    // With two securities there is no single one to write, so the field stays empty instead of
    // taking the first. The line below expects the same for an empty list.
    EXPECT_FALSE(two.codeRest.has_value());
    EXPECT_FALSE(Order62Saved(QString(), QString(), {}).codeRest.has_value());
}

TEST(OwnerListOrderRules, AReferenceChangeListsTheDocumentsSecuritiesMissingFromTheNewCorporateAction)
{
    // Codes are compared without regard to case and outer spaces, so "sec1" matches "SEC1 ". SEC2
    // stands twice in the document but is reported once, and the result keeps the document's
    // order. SEC4 belongs only to the new corporate action and is not reported: the comparison
    // goes one way.
    const QStringList missing = MissingSecurities({QStringLiteral("sec1"), QStringLiteral("SEC2"), QStringLiteral("SEC3"),
                                                   QStringLiteral("SEC2")},
                                                  {QStringLiteral("SEC1 "), QStringLiteral("SEC4")});
    // The list has its own parentheses because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(missing, (QStringList{QStringLiteral("SEC2"), QStringLiteral("SEC3")}));
    EXPECT_TRUE(MissingSecurities({QStringLiteral("A")}, {QStringLiteral("a")}).isEmpty());
    // The codes are joined by a bare comma, and the line breaks are \r\n; both are part of the
    // compared text.
    EXPECT_EQ(MissingSecuritiesQuestion(missing),
              QStringLiteral("Ценные бумаги, в указанном Вами корпоративном действии не совпадают с ценными бумагами, "
                             "раскрываемыми текущим распоряжением. \r\nПри изменении референса будут удалены следующие "
                             "ценные бумаги и связанная с ними информация об обременении и поставке: SEC2,SEC3\r\n"
                             "Изменить корпоративное действие?"));
}

TEST(OwnerListOrderRules, TheReferenceAndPurposeLocksFollowThePurposeAndTheListsChanges)
{
    // What the rows pin down: under NEWM nothing is locked, even with 3 additions and 2 deletions.
    // Under AMND one addition locks the reference, and one deletion locks the purpose as well.
    // With no purpose chosen, 2 deletions lock the reference but leave the purpose open, so that
    // it can still be filled in.
    const struct
    {
        const char* purpose;
        int add;
        int del;
        bool referenceReadOnly;
        bool purposeReadOnly;
    } cases[] = {
        {"NEWM", 3, 2, false, false}, {"AMND", 0, 0, false, false}, {"AMND", 1, 0, true, false},
        {"AMND", 0, 1, true, true},   {"", 0, 2, true, false},
    };
    for (const auto& c : cases) {
        // The first operand is made a std::string because two character pointers cannot be added.
        SCOPED_TRACE(std::string(c.purpose) + " " + std::to_string(c.add) + "/" + std::to_string(c.del));
        const TOrder62Locks locks = Order62Locks(QLatin1String(c.purpose), c.add, c.del);
        EXPECT_EQ(locks.referenceReadOnly, c.referenceReadOnly);
        EXPECT_EQ(locks.purposeReadOnly, c.purposeReadOnly);
    }
}

TEST(OwnerListOrderRules, TheEndOfAcceptanceIsUrgentFromTodayToTwoDaysOn)
{
    // The day is passed in, so the result does not depend on the clock. From the 17th the urgent
    // days are the 17th, 18th and 19th; the 20th is too far off and the 16th is already past.
    const QDate today(2026, 12, 17);
    // The text may carry a time after the date, as here, or be a bare date, as in the next line.
    EXPECT_TRUE(EndDateUrgent(QStringLiteral("17.12.2026 18:00"), today));
    EXPECT_TRUE(EndDateUrgent(QStringLiteral("19.12.2026"), today));
    EXPECT_FALSE(EndDateUrgent(QStringLiteral("20.12.2026"), today));
    EXPECT_FALSE(EndDateUrgent(QStringLiteral("16.12.2026"), today));
    // A text that is no date, like an empty one, is simply not urgent; no error is expected.
    EXPECT_FALSE(EndDateUrgent(QStringLiteral("не дата"), today));
    EXPECT_FALSE(EndDateUrgent(QString(), today));
}

TEST(OwnerListOrderRules, TheSubAccountIsEditedOnlyForAnAccountOfGroupHHHH)
{
    EXPECT_TRUE(SubAccountEditable(QStringLiteral("MS0000000011"), QStringLiteral("HHHH")));
    EXPECT_FALSE(SubAccountEditable(QStringLiteral("MS0000000011"), QStringLiteral("OTHR")));
    // The group alone is not enough: without an account the field stays closed even for HHHH.
    EXPECT_FALSE(SubAccountEditable(QString(), QStringLiteral("HHHH")));
}

TEST(OwnerListOrderRules, TheOrder63CheckWeighsTheOrderAgainstItsCorporateAction)
{
    // The order that agrees with its corporate action. It names no security, so the security
    // checks have nothing to look at until a case sets one.
    const auto ready = [] {
        TOrder63Facts f;
        f.corpActionFound = true;
        f.corpActionDate = QDateTime(QDate(2026, 11, 15), QTime(10, 30));
        f.corpActionType = QStringLiteral("J63A");
        // Midnight stands for a date without a time: it agrees with the action's 10:30 because
        // only the days are compared. The later case with 9:00 on the same day does not agree, and
        // its text still shows just the date, 15.11.2026.
        f.fixingDate = QDateTime(QDate(2026, 11, 15), QTime(0, 0));
        f.typeCode = QStringLiteral("J63A");
        f.accountGroup = QStringLiteral("LACP");
        return f;
    };
    const TOwnerListFinding notShares{false, QStringLiteral("Поле не допустимо к заполнению для корпоративных действий по акциям."),
                                      QStringLiteral("edSECURITY_C")};
    // The cases separate the checks from one another. An unknown corporate action also gets the
    // type "X" but expects a single finding, so the comparisons with the action are left out. The
    // security outside the rests sets notificationOfOneNonShare to keep the shares' finding away,
    // and the share case sets securityAmongRests to keep the other one away.
    const struct
    {
        const char* what;
        std::function<void(TOrder63Facts&)> change;
        QList<TOwnerListFinding> expected;
    } cases[] = {
        {"agrees", [](TOrder63Facts&) {}, {}},
        {"unknown corporate action", [](TOrder63Facts& f) { f.corpActionFound = false; f.typeCode = QStringLiteral("X"); },
         {{false,
           QStringLiteral("В ПО \"Талв\" не зарегистрировано корпоративное действие, указанное в поле \"Референс КД КВБ\""),
           QStringLiteral("edReferenceKD")}}},
        {"the date differs in its time part",
         [](TOrder63Facts& f) { f.fixingDate = QDateTime(QDate(2026, 11, 15), QTime(9, 0)); },
         {{false, QStringLiteral("Дата фиксации 15.11.2026 не соответствует указанному референсу корпоративного действия"),
           QStringLiteral("edFIX_DATE")}}},
        {"another type",
         [](TOrder63Facts& f) { f.typeCode = QStringLiteral("DVCA"); f.typeName = QStringLiteral("Дивиденды"); },
         {{false,
           QStringLiteral("Тип корпор. действия DVCA Дивиденды не соответствует указанному референсу корпоративного действия"),
           QStringLiteral("edTypeKD")}}},
        {"a security not among the rests",
         [](TOrder63Facts& f) { f.security = QStringLiteral("SEC9"); f.notificationOfOneNonShare = true; },
         {{false,
           QStringLiteral("Депозитарный код ценной бумаги SEC9 не соотвествует указанному референсу корпоративного действия"),
           QStringLiteral("edSECURITY_C")}}},
        {"a security of a share notification",
         [](TOrder63Facts& f) { f.security = QStringLiteral("SEC1"); f.securityAmongRests = true; }, {notShares}},
        {"an account outside LACP", [](TOrder63Facts& f) { f.accountGroup = QStringLiteral("OTHR"); },
         {{false, QStringLiteral("\"Счет депо\" должен входить в функциональную группу 'LACP'"),
           QStringLiteral("edDepoAcc")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOrder63Facts facts = ready();
        c.change(facts);
        const QList<TOwnerListFinding> found = Order63Findings(facts);
        EXPECT_EQ(found, c.expected) << (found.isEmpty() ? std::string() : found.first().text.toStdString());
    }
}

TEST(OwnerListOrderRules, TheNoticeOfConsentGoesOnlyForListTypeVolu)
{
    // No value means that the notice may go. Otherwise the text names the list type that stands in
    // the way, and an empty type has a text of its own instead of a gap in the sentence.
    EXPECT_FALSE(AsAdviceRefusal(QStringLiteral("VOLU")).has_value());
    EXPECT_EQ(AsAdviceRefusal(QStringLiteral("MAND")),
              std::optional<QString>(QStringLiteral("Для КД с типом списка MAND не требуется отправка Уведомления о "
                                                    "согласии, которое отправляется только для списка типа VOLU.")));
    EXPECT_EQ(AsAdviceRefusal(QString()),
              std::optional<QString>(QStringLiteral("Не определен тип списка КД. Отправка Уведомления о согласии, "
                                                    "возможна только для списка типа VOLU.")));
}

TEST(OwnerListOrderRules, TypedValuesAreBoundNeverWrittenIntoTheLookups)
{
    // The quote would end a literal in the SQL if the value were pasted in, and the words behind
    // it are easy to find in the statement's text.
    const QString reference = QStringLiteral("CA'; drop table ol_advice; --");
    const QString account = QStringLiteral("MS'1");
    const TBoundSql lookups[] = {
        NotificationLookup(reference), CorpActionAccountsLookup(7, reference), AccountSectionsLookup(account),
        CorpActionSectionsLookup(7, account, reference), Order63CorpActionOfReference(reference),
        Order62ReferenceLookup(QStringLiteral("FCDR'13")),
    };
    // Each statement is searched for all three inputs, also those it was not given, so one loop
    // serves lookups with different parameters.
    for (const TBoundSql& lookup : lookups) {
        EXPECT_FALSE(lookup.sql.contains(QStringLiteral("drop table"))) << lookup.sql.toStdString();
        EXPECT_FALSE(lookup.sql.contains(QStringLiteral("MS'1"))) << lookup.sql.toStdString();
        EXPECT_FALSE(lookup.sql.contains(QStringLiteral("FCDR"))) << lookup.sql.toStdString();
        EXPECT_FALSE(lookup.sql.contains(QLatin1Char('+'))) << lookup.sql.toStdString();
    }
    // The other half of the rule: the value is not lost or altered but arrives whole, quote
    // included, as the first bound value.
    EXPECT_EQ(NotificationLookup(reference).values.front().toString(), reference);
    // A quoted, comma-separated list is taken apart: the doubled quote in 'O''K' becomes one, the
    // empty place between two commas is skipped, and the second SEC1 is dropped.
    EXPECT_EQ(UnquotedCodes(QStringLiteral("'SEC1','O''K',,'SEC1'")), (QStringList{QStringLiteral("SEC1"), QStringLiteral("O'K")}));
}

} // namespace
