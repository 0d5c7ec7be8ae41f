// The rules of payment requisites by their destination: the rule codes read
// from the directory, the field states, the checks and what they report, and
// the caller's datasets left as they were found.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"
#include "ErrorOf.h"
#include "StatementLog.h"

#include "core/Exceptions.h"
#include "coreui/ControlUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// --- rule codes ---

struct RuleCodeCase {
    // The codes are stored as text, so a letter such as "A" can turn up where a digit is expected
    // and has to be rejected like a number out of range.
    const char* onlyDepon;
    const char* unique;
    const char* currency;
    const char* useDest;
    // When set, the three expected values are not looked at, which is why those rows leave them as
    // {}.
    bool rejected;
    TCheckAllowOnlyDepon expectedOnlyDepon;
    TCheckUniqueProperty expectedUnique;
    TCheckAllowCurrency expectedCurrency;
};

// The parameter comes in through WithParamInterface because the database fixture already brings in
// ::testing::Test; deriving from TestWithParam as well would bring it in twice.
class DestinationRuleCodes : public EditingDatabaseTest, public ::testing::WithParamInterface<RuleCodeCase>
{
};

// A rejected destination must change nothing: the checker keeps the old destination together with
// the old rules, never a mixture of the two.
TEST_P(DestinationRuleCodes, AreDecodedOrRejectedLeavingTheCheckerAsItWas)
{
    const RuleCodeCase& c = GetParam();
    AddDestination(QStringLiteral("T1"), QString::fromLatin1(c.onlyDepon), QString::fromLatin1(c.unique),
                   QString::fromLatin1(c.currency), QString::fromLatin1(c.useDest));
    // The rules 3, 2, 1 decode to cadDeponent, cupUniquePersonal and cacRUR. None of them is an
    // open rule, so a checker that fell back to the open rules on failure would be noticed.
    AddDestination(QStringLiteral("T0"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"));
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("T0"));
    if (c.rejected) {
        EXPECT_EQ(ErrorOf<EInfoException>([&] { checker.SetDestination(QStringLiteral("T1")); }),
                  QStringLiteral("Неизвестное значение настройки проверки. Необходимо обновить справочники."));
        EXPECT_EQ(checker.Destination(), QStringLiteral("T0"));
        EXPECT_EQ(checker.AllowOnlyDepon(), cadDeponent);
        EXPECT_EQ(checker.UniqueProperty(), cupUniquePersonal);
        EXPECT_EQ(checker.AllowCurrency(), cacRUR);
        // Ends here because the expected values of a rejected row are placeholders.
        return;
    }
    checker.SetDestination(QStringLiteral("T1"));
    EXPECT_EQ(checker.Destination(), QStringLiteral("T1"));
    EXPECT_EQ(checker.AllowOnlyDepon(), c.expectedOnlyDepon);
    EXPECT_EQ(checker.UniqueProperty(), c.expectedUnique);
    EXPECT_EQ(checker.AllowCurrency(), c.expectedCurrency);
}

// Accepted are 1 to 4 for who registers, 1 to 4 for uniqueness and 0 to 4 for the currency. Each
// rejected row has one bad code and two good ones, so the code at fault is certain. The row out of
// use stores 0 and 5, which are rejected further down, and is still accepted because its codes are
// not decoded.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinationRuleCodes,
    ::testing::Values(RuleCodeCase{"1", "1", "0", "Y", false, cadOwnerOrKVB, cupUniqueAcc, cacBoth},
                      RuleCodeCase{"2", "2", "1", "Y", false, cadAnyOne, cupUniquePersonal, cacRUR},
                      RuleCodeCase{"3", "3", "2", "Y", false, cadDeponent, cupUniqueORCB, cacOtherCur},
                      RuleCodeCase{"4", "4", "3", "Y", false, cadKVB, cupNotUnique, caClr},
                      RuleCodeCase{"4", "1", "4", "Y", false, cadKVB, cupUniqueAcc, caDeregistration},
                      // A destination out of use has the open rules, whatever it stores.
                      RuleCodeCase{"0", "9", "5", "N", false, cadOwnerOrKVB, cupNotUnique, cacBoth},
                      RuleCodeCase{"0", "1", "0", "Y", true, {}, {}, {}},
                      RuleCodeCase{"1", "0", "0", "Y", true, {}, {}, {}},
                      RuleCodeCase{"1", "1", "5", "Y", true, {}, {}, {}},
                      RuleCodeCase{"5", "1", "0", "Y", true, {}, {}, {}},
                      RuleCodeCase{"1", "A", "0", "Y", true, {}, {}, {}}));

class DestinationChecker : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // The rows below need the connection made by the base SetUp, and a skip there does not
        // stop this function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // All six destinations store the same codes, so any difference between them in the tests
        // below comes from the destination itself or the securities type and not from these rules.
        for (const char* id : {"06", "07", "09", "10", "11", "13"})
            AddDestination(QLatin1String(id), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("0"));
        // Deletes first, so rows already in the directory neither clash with these nor add kinds.
        // "07" takes the types 5 and 2, "06" takes 1. Type 1 thus has a name but does not belong
        // to "07", which the test of the type's name relies on.
        Exec(QStringLiteral("delete from range_bank_kinds where destination in ('06', '07');"
                            "insert into range_bank_kinds (destination, security_kind, in_use) values "
                            "('07', '5', 'Y'), ('07', '2', 'Y'), ('06', '1', 'Y');"
                            "delete from security_type_07 where issue_type in ('1', '2', '5');"
                            "insert into security_type_07 (issue_type, issue_name) values "
                            "('1', 'Акции'), ('2', 'Облигации'), ('5', 'Паи')"));
    }
};

// The sequence goes from open rules to stored ones and back. The middle step finds a row whose key
// holds an apostrophe, so the open rules at the end are set anew and are not left over from the
// start.
TEST_F(DestinationChecker, ADestinationWithoutARowHasTheOpenRulesAndValuesAreBound)
{
    // No row is added for T1 in this test, and that is not an error.
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("T1"));
    AddDestination(QStringLiteral("T'2"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("2"));
    checker.SetDestination(QStringLiteral("T'2"));
    EXPECT_EQ(checker.AllowOnlyDepon(), cadDeponent);
    checker.SetDestination(QStringLiteral("T'9"));
    EXPECT_EQ(checker.AllowOnlyDepon(), cadOwnerOrKVB);
    EXPECT_EQ(checker.UniqueProperty(), cupNotUnique);
    EXPECT_EQ(checker.AllowCurrency(), cacBoth);
}

// The checker remembers only its current destination. Asking for T1 three times costs one read;
// moving to T2 and back to T1 costs two more, since the rules of T1 were given up on the way.
TEST_F(DestinationChecker, TheSameDestinationTwiceReadsItsRulesOnce)
{
    AddDestination(QStringLiteral("T1"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"));
    AddDestination(QStringLiteral("T2"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("0"));
    // Started after both rows are added, so that only what the checker itself runs is counted.
    StatementLog log;
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("T1"));
    checker.SetDestination(QStringLiteral("T1"));
    // Compares addresses: asking for a destination hands out the one shared checker and does not
    // make another.
    EXPECT_EQ(&CheckerForDestination(QStringLiteral("T1")), &checker);
    EXPECT_EQ(log.Commands().filter(QStringLiteral("o_dest_types")).size(), 1);
    checker.SetDestination(QStringLiteral("T2"));
    checker.SetDestination(QStringLiteral("T1"));
    // The log is cumulative: one read from before, one for T2 and one for the return to T1.
    EXPECT_EQ(log.Commands().filter(QStringLiteral("o_dest_types")).size(), 3);
    EXPECT_EQ(checker.AllowOnlyDepon(), cadDeponent);
}

TEST_F(DestinationChecker, TheProcessCheckerIsMadeOnFirstUseAndFreed)
{
    TCheckerToDest& current = CurrentCheckerToDest();
    // Holds only for a checker that has just been made. One left over from an earlier test would
    // still carry its destination.
    EXPECT_EQ(current.Destination(), QString());
    current.SetSecType07(QStringLiteral("1"));
    // Changing the destination works on the same object, which is why the securities type set
    // before is still there.
    EXPECT_EQ(&CheckerForDestination(QStringLiteral("06")), &current);
    EXPECT_EQ(current.SecType07(), QStringLiteral("1")) << "the securities type outlives a new destination";
    // From here on the reference above is dangling, so the checker has to be asked for again.
    FreeCheckerToDest();
    EXPECT_EQ(CurrentCheckerToDest().SecType07(), QString());
}

// The type is stored whatever it is, while the name changes only if the destination takes the type
// and the directory names it. Otherwise the last good name stays: 5 gives "Паи", 1 keeps it, 2
// gives "Облигации", 7 keeps that. The type and its name can therefore disagree.
TEST_F(DestinationChecker, TheSecuritiesTypeIsNamedOnlyWhenTheDestinationTakesIt)
{
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("07"));
    checker.SetSecType07(QStringLiteral("5"));
    EXPECT_EQ(checker.SecType07Name(), QStringLiteral("Паи"));
    checker.SetSecType07(QStringLiteral("1")); // not one of "07"
    EXPECT_EQ(checker.SecType07(), QStringLiteral("1"));
    EXPECT_EQ(checker.SecType07Name(), QStringLiteral("Паи"));
    checker.SetSecType07(QStringLiteral("2"));
    EXPECT_EQ(checker.SecType07Name(), QStringLiteral("Облигации"));
    // Makes type 7 acceptable for "07" but leaves it out of security_type_07, so the missing name
    // is the one thing that can stop the change.
    Exec(QStringLiteral("insert into range_bank_kinds (destination, security_kind, in_use) values ('07', '7', 'Y')"));
    checker.SetSecType07(QStringLiteral("7")); // one of "07" without a name
    EXPECT_EQ(checker.SecType07Name(), QStringLiteral("Облигации"));
}

// --- field states ---

struct FieldStateCase {
    const char* destination;
    // Empty means that no securities type is chosen, which leads to its own states and is not the
    // same as a type the destination lacks.
    const char* secType;
    const char* field;
    TCheckUsual state;
};

class DestinationFieldStates : public DestinationChecker, public ::testing::WithParamInterface<FieldStateCase>
{
};

// The state can be asked for in two ways, as a result and through a parameter, and both must
// agree.
TEST_P(DestinationFieldStates, FollowTheDestinationAndTheSecuritiesType)
{
    const FieldStateCase& c = GetParam();
    TCheckerToDest& checker = CheckerForDestination(QLatin1String(c.destination));
    checker.SetSecType07(QLatin1String(c.secType));
    EXPECT_EQ(checker.GetFieldCheckState(QLatin1String(c.field)), c.state);
    // Starts from a value that no row expects, so a parameter left unwritten fails the comparison.
    TCheckUsual out = TCheckUsual(-1);
    checker.GetFieldCheckStateOut(QLatin1String(c.field), out);
    EXPECT_EQ(out, c.state);
}

// Field names are matched without regard to case, as "FIXING_DATE" and "Corporate_Code" show. For
// "07" the issuer and the security exclude each other by type: with type 1 the issuer is required
// and the security barred, with type 5 it is the other way round. For "06" the issuer is optional
// with type 1 and barred with type 5.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinationFieldStates,
    ::testing::Values(FieldStateCase{"07", "", "fixing_date", cuMust}, FieldStateCase{"06", "", "FIXING_DATE", cuNo},
                      FieldStateCase{"07", "", "Corporate_Code", cuMust}, FieldStateCase{"10", "", "corporate_code", cuNo},
                      FieldStateCase{"07", "1", "issuer_code", cuMust}, FieldStateCase{"06", "1", "issuer_code", cuCan},
                      FieldStateCase{"07", "5", "issuer_code", cuNo}, FieldStateCase{"06", "5", "issuer_code", cuNo},
                      FieldStateCase{"09", "1", "issuer_code", cuNo}, FieldStateCase{"07", "2", "security_c", cuMust},
                      FieldStateCase{"07", "5", "security_c", cuMust}, FieldStateCase{"07", "1", "security_c", cuNo},
                      FieldStateCase{"06", "2", "security_c", cuNo}, FieldStateCase{"11", "", "depo_acc_c", cuMust},
                      FieldStateCase{"07", "", "sec_type_07", cuMust}, FieldStateCase{"06", "", "sec_type_07", cuCan},
                      FieldStateCase{"10", "", "sec_type_07", cuNo}, FieldStateCase{"11", "", "sec_type_07", cuNo},
                      FieldStateCase{"09", "", "sec_type_07", cuCan}, FieldStateCase{"11", "", "section_co", cuNo},
                      FieldStateCase{"10", "", "section_co", cuCan}, FieldStateCase{"13", "", "destin_del", cuMust},
                      FieldStateCase{"07", "", "destin_del", cuNo}, FieldStateCase{"07", "", "bank_bic", cuCan}));

// --- marking ---

// An edit bound to a field of a dataset, as the data-aware edits are.
class BoundEdit : public QLineEdit, public IDataControl
{
public:
    explicit BoundEdit(const QString& field) : m_field(field) {}
    // There is no dataset behind this edit, so marking it can rely on nothing but the field name.
    TDataSet* DataSource() const override { return nullptr; }
    QString DataField() const override { return m_field; }

private:
    // Set once on construction and handed back unchanged; MarkEdit uses it when the caller names
    // no field.
    QString m_field;
};

// The background as the widget resolves it at the moment of the call, so it has to be read again
// after each marking.
QColor Base(const QWidget& w)
{
    return w.palette().color(QPalette::Base);
}

// One edit for each state: required is editable and cyan, barred is read-only in the button
// colour, optional is editable in the usual colour.
TEST_F(DestinationChecker, MarkingShowsEachFieldsState)
{
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("06"));
    QLineEdit must, no, can;
    // This edit and the next start in the opposite of the state expected, so a marking that did
    // nothing would fail.
    no.setReadOnly(false);
    can.setReadOnly(true);
    checker.MarkEdit(&must, QStringLiteral("depo_acc_c"));
    checker.MarkEdit(&no, QStringLiteral("fixing_date"));
    checker.MarkEdit(&can, QStringLiteral("issuer_code"));
    EXPECT_FALSE(must.isReadOnly());
    EXPECT_EQ(Base(must), QColor(Qt::cyan));
    EXPECT_TRUE(no.isReadOnly());
    EXPECT_EQ(Base(no), no.palette().color(QPalette::Button));
    EXPECT_FALSE(can.isReadOnly());
    // Compared with the application's palette for this kind of widget, since an optional field
    // must look as if it had never been marked.
    EXPECT_EQ(Base(can), QApplication::palette(&can).color(QPalette::Base));

    BoundEdit bound(QStringLiteral("corporate_code"));
    // No field name is passed, so it is taken from the control: corporate_code, which "06" bars
    // and "07" requires.
    checker.MarkEdit(&bound);
    EXPECT_TRUE(bound.isReadOnly());
    checker.SetDestination(QStringLiteral("07"));
    // Marking works on the control it is given at that moment. After a change of destination each
    // control has to be marked again.
    checker.MarkEdit(&bound);
    EXPECT_FALSE(bound.isReadOnly());
    EXPECT_EQ(Base(bound), QColor(Qt::cyan));

    QComboBox combo;
    checker.SetDestination(QStringLiteral("10"));
    checker.MarkCombo(&combo, QStringLiteral("sec_type_07"));
    // A combo box has no read-only state as a line edit has, so a barred field disables it
    // altogether.
    EXPECT_FALSE(combo.isEnabled());
    checker.SetDestination(QStringLiteral("07"));
    checker.MarkCombo(&combo, QStringLiteral("sec_type_07"));
    EXPECT_TRUE(combo.isEnabled());
}

struct SecTypeEditCase {
    const char* destination;
    // Decides only for "06", where the edit is marked once an issuer is given.
    const char* issuer;
    bool marked;
};

class SecuritiesTypeEditMarking : public DestinationChecker, public ::testing::WithParamInterface<SecTypeEditCase>
{
};

// Marking here does all or nothing. An edit that is not marked keeps its disabled state, its
// read-only flag and its colour; one that is marked gets all three changed.
TEST_P(SecuritiesTypeEditMarking, EnablesTheEditAsRequiredOrLeavesIt)
{
    const SecTypeEditCase& c = GetParam();
    TCheckerToDest& checker = CheckerForDestination(QLatin1String(c.destination));
    QLineEdit edit;
    edit.setEnabled(false);
    edit.setReadOnly(true);
    // Read after the edit is disabled, because a disabled widget answers with the disabled colours
    // of its palette. A colour read earlier could differ without any marking.
    const QColor before = Base(edit);
    checker.MarkSecType07Edit(&edit, QLatin1String(c.issuer));
    EXPECT_EQ(edit.isEnabled(), c.marked);
    EXPECT_EQ(edit.isReadOnly(), !c.marked);
    EXPECT_EQ(Base(edit), c.marked ? QColor(Qt::cyan) : before);
}

// "07" and "09" are marked without an issuer, although the state of the field for "09" is only
// cuCan. "06" needs an issuer, and two blanks count as none. "10" is not marked even when an
// issuer is given.
INSTANTIATE_TEST_SUITE_P(Table, SecuritiesTypeEditMarking,
                         ::testing::Values(SecTypeEditCase{"07", "", true}, SecTypeEditCase{"09", "", true},
                                           SecTypeEditCase{"06", "ISS000000001", true}, SecTypeEditCase{"06", "", false},
                                           SecTypeEditCase{"06", "  ", false}, SecTypeEditCase{"10", "ISS000000001", false}));

// --- single-field checks ---

using FieldCheck = bool (TCheckerToDest::*)(const QString&, QWidget*);

struct FieldCheckCase {
    const char* destination;
    const char* secType;
    // A pointer to a member function lets one table run five different checks, which all take a
    // value and the control it came from.
    FieldCheck check;
    const char* value;
    const char* reported; // empty: passes
    // What InaccessibleFieldsAreFilled must return after the check: true only where a barred field
    // held a value.
    bool inaccessible;
};

class DestinationFieldChecks : public DestinationChecker, public ::testing::WithParamInterface<FieldCheckCase>
{
};

TEST_P(DestinationFieldChecks, ReportTheirTextWithTheirPage)
{
    const FieldCheckCase& c = GetParam();
    TCheckerToDest& checker = CheckerForDestination(QLatin1String(c.destination));
    // Set for every row, also when empty, because the type outlives a change of destination and
    // would otherwise carry over.
    checker.SetSecType07(QLatin1String(c.secType));
    QLineEdit control;
    // The parentheses around the member access are required, since a call binds more tightly than
    // .* does.
    const bool passed = (checker.*c.check)(QString::fromUtf8(c.value), &control);
    const QString reported = QString::fromUtf8(c.reported);
    EXPECT_EQ(passed, reported.isEmpty());
    // The whole list is compared, so a second message beside the expected one fails the row as
    // well.
    EXPECT_EQ(Reported(), reported.isEmpty() ? QStringList() : QStringList{reported});
    if (!reported.isEmpty()) {
        EXPECT_EQ(ReportedAt(0).ErrorType(), etError);
        // The control handed to the check must come back with the error, so that the error can be
        // traced to its edit.
        EXPECT_EQ(FirstControlOf(ReportedAt(0)), &control);
    }
    // Tells the two kinds of failure apart: a value in a barred field sets the flag, a required
    // field left empty does not.
    EXPECT_EQ(checker.InaccessibleFieldsAreFilled(), c.inaccessible);
}

// A single blank counts as empty for the corporate action code. Without a destination the fixing
// date and the corporate code pass even when filled. The group "5 - Паи" is named only for the
// issuer and the security; with the same type set, the message on the fixing date leaves it out.
// The depo account has one text for all destinations.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinationFieldChecks,
    ::testing::Values(
        FieldCheckCase{"07", "", &TCheckerToDest::CheckAllowFixDate, "",
                       "Для назначения \"07\" поле \"Дата фиксации\" является обязательным @1", false},
        FieldCheckCase{"06", "", &TCheckerToDest::CheckAllowFixDate, "01.03.2024",
                       "Для назначения \"06\" поле \"Дата фиксации\" не допустимо к заполнению @1", true},
        FieldCheckCase{"", "", &TCheckerToDest::CheckAllowFixDate, "01.03.2024", "", false},
        // The order's fields are named without the securities type.
        FieldCheckCase{"07", "5", &TCheckerToDest::CheckAllowFixDate, "",
                       "Для назначения \"07\" поле \"Дата фиксации\" является обязательным @1", false},
        FieldCheckCase{"07", "", &TCheckerToDest::CheckAllowKorpCode, " ",
                       "Для назначения \"07\" поле \"Код корпоративного действия\" является обязательным @1", false},
        FieldCheckCase{"10", "", &TCheckerToDest::CheckAllowKorpCode, "CA1",
                       "Для назначения \"10\" поле \"Код корпоративного действия\" не допустимо к заполнению @1", true},
        FieldCheckCase{"", "", &TCheckerToDest::CheckAllowKorpCode, "CA1", "", false},
        FieldCheckCase{"10", "", &TCheckerToDest::CheckAllowDepoAcc, "",
                       "Поле \"Номер счета депо\" обязательно для всех назначений @-1", false},
        FieldCheckCase{"10", "", &TCheckerToDest::CheckAllowDepoAcc, "MS0000000012", "", false},
        FieldCheckCase{"07", "", &TCheckerToDest::CheckAllowIssuer, "",
                       "Для назначения \"07\" поле \"Эмитент\" является обязательным @-1", false},
        FieldCheckCase{"07", "5", &TCheckerToDest::CheckAllowIssuer, "ISS000000001",
                       "Для назначения \"07\" при указании группы ценных бумаг \"5 - Паи\" поле \"Эмитент\" не "
                       "допустимо к заполнению @-1",
                       true},
        FieldCheckCase{"07", "5", &TCheckerToDest::CheckAllowIss, "",
                       "Для назначения \"07\" при указании группы ценных бумаг \"5 - Паи\" поле \"Код ценной "
                       "бумаги\" является обязательным @-1",
                       false},
        FieldCheckCase{"07", "5", &TCheckerToDest::CheckAllowIss, "RU0001", "", false},
        FieldCheckCase{"06", "", &TCheckerToDest::CheckAllowIssuer, "", "", false},
        FieldCheckCase{"10", "", &TCheckerToDest::CheckAllowIss, "RU0001",
                       "Для назначения \"10\" поле \"Код ценной бумаги\" не допустимо к заполнению @-1", true}));

// --- sections ---

struct SectionCase {
    const char* destination;
    const char* depoAccount;
    const char* section;
    // In the order of reporting; an empty list means that the section passes.
    QStringList reported;
};

class DestinationSections : public DestinationChecker, public ::testing::WithParamInterface<SectionCase>
{
protected:
    void SetUp() override
    {
        DestinationChecker::SetUp();
        // Checked again at this level, because the return in the parent's SetUp leaves only the
        // parent's function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The first two characters of a section are its type: "Z0345678901234567" is of type Z0,
        // whose income_type is 0, and so is refused for requisites. Z1 has 1 and is accepted.
        Exec(QStringLiteral("insert into section_types (section_type, description, income_type) values "
                            "('Z0', 'без выплат', 0), ('Z1', 'с выплатами', 1)"));
    }
};

// The check does not stop at the first broken rule. A section can be reported for its type, its
// length and the missing account, in that order.
TEST_P(DestinationSections, ReportEveryRuleTheSectionBreaks)
{
    const SectionCase& c = GetParam();
    TCheckerToDest& checker = CheckerForDestination(QLatin1String(c.destination));
    // No control is passed, which the section check has to accept: the errors are then reported
    // without an edit.
    const bool passed =
        checker.CheckAllowSection(QLatin1String(c.depoAccount), QString::fromUtf8(c.section), nullptr);
    EXPECT_EQ(passed, c.reported.isEmpty());
    EXPECT_EQ(Reported(), c.reported);
}

// The section as typed replaces %1, so each row builds its expected text with arg.
const QString kNoIncome = QStringLiteral("По разделу (субсчету) <%1> не предусмотрена регистрация банковских реквизитов. @-1");
const QString kBadSection = QStringLiteral("Неверно указан раздел \"%1\" @1");
const QString kNoAccount =
    QStringLiteral("Заполение раздела/субсчета депо допускается только при заполнении номера счета @-1");

// A section needs 17 characters: "Z1345678901234567" passes, while "Z134567890123456" has 16 and
// is refused. The row for "07" without an account breaks all three rules at once. For "10" none of
// them applies: "Z0" is too short, of a type without payments and has no account, yet nothing is
// reported. An empty section passes even without an account.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinationSections,
    ::testing::Values(SectionCase{"06", "MS0000000012", "Z1345678901234567", {}},
                      SectionCase{"06", "MS0000000012", "Z134567890123456", {kBadSection.arg(QStringLiteral("Z134567890123456"))}},
                      SectionCase{"07", "MS0000000012", "Z0345678901234567", {kNoIncome.arg(QStringLiteral("Z0345678901234567"))}},
                      SectionCase{"06", "", "Z1345678901234567", {kNoAccount}},
                      // A section type the directory lacks provides for requisites.
                      SectionCase{"07", "MS0000000012", "QQ345678901234567", {}},
                      SectionCase{"07", "", "Z034567890123456",
                                  {kNoIncome.arg(QStringLiteral("Z034567890123456")), kBadSection.arg(QStringLiteral("Z034567890123456")), kNoAccount}},
                      SectionCase{"10", "", "Z0", {}}, SectionCase{"06", "", "", {}}));

// --- who registers ---

struct OnlyDeponCase {
    const char* rule;      // allow_only_depon
    // Null and a code that does not match are separate cases: with null no document is opened at
    // all.
    const char* initiator; // null: no document open
    const char* value;
    // Replaces the standard text under rule 1, while errorMsg2 does so under rule 3. Empty texts
    // leave the standard ones in place.
    const char* errorMsg;
    const char* errorMsg2;
    const char* reported;  // empty: passes
};

class RegisteringParticipant : public DestinationChecker, public ::testing::WithParamInterface<OnlyDeponCase>
{
};

const char* const kOwnerText =
    "Регистрация банковских реквизитов должна осуществляться Депонентом или Оператором счета депо @1";
// The two blanks before the @ are part of the text compared; reducing them to one makes the rows
// fail.
const char* const kDeponentText =
    "Инициатор поручения должен совпадать с владельцем счета, т.е. со значением поля \"Код анкеты\"  @1";

TEST_P(RegisteringParticipant, IsTheInitiatorOfTheOpenDocumentByTheRule)
{
    const OnlyDeponCase& c = GetParam();
    // The two persons differ in the is_entrustor flag, which decides under rule 1 whether another
    // initiator may register for them.
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_entrustor) values "
                        "('ENT000000001', 'Доверитель', 'Y'), ('OTH000000001', 'Посторонний', 'N')"));
    AddDestination(QStringLiteral("T1"), QLatin1String(c.rule), QStringLiteral("4"), QStringLiteral("0"));
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("T1"));
    // Kept in a pointer outside the condition so that the document stays open until the test ends.
    // Declared inside the if it would be gone before the check.
    std::unique_ptr<OpenDocument> document;
    if (c.initiator)
        document = std::make_unique<OpenDocument>(QLatin1String(c.initiator));
    QLineEdit control;
    const bool passed = checker.CheckAllowOnlyDepon(QLatin1String(c.value), &control, QString::fromUtf8(c.errorMsg),
                                                    QString::fromUtf8(c.errorMsg2));
    const QString reported = QString::fromUtf8(c.reported);
    EXPECT_EQ(passed, reported.isEmpty());
    EXPECT_EQ(Reported(), reported.isEmpty() ? QStringList() : QStringList{reported});
}

// Rule 1 is met in any of three ways: the initiator is KVB000000000, the initiator equals the
// value, or the value is an entrustor, the last even with no document open. Rule 3 accepts only an
// initiator equal to the value, so neither KVB000000000 nor an entrustor helps. Rules 2 and 4
// report nothing in these rows.
INSTANTIATE_TEST_SUITE_P(
    Table, RegisteringParticipant,
    ::testing::Values(OnlyDeponCase{"1", "KVB000000000", "OTH000000001", "", "", ""},
                      OnlyDeponCase{"1", "OTH000000001", "OTH000000001", "", "", ""},
                      OnlyDeponCase{"1", "DEP000000001", "ENT000000001", "", "", ""},
                      OnlyDeponCase{"1", "DEP000000001", "OTH000000001", "", "", kOwnerText},
                      OnlyDeponCase{"1", "DEP000000001", "OTH000000001", "Свой текст", "Другой", "Свой текст @1"},
                      OnlyDeponCase{"1", nullptr, "OTH000000001", "", "", kOwnerText},
                      OnlyDeponCase{"1", nullptr, "ENT000000001", "", "", ""},
                      OnlyDeponCase{"3", "DEP000000001", "DEP000000001", "", "", ""},
                      OnlyDeponCase{"3", "KVB000000000", "DEP000000001", "", "", kDeponentText},
                      OnlyDeponCase{"3", "DEP000000001", "ENT000000001", "Свой текст", "Другой", "Другой @1"},
                      OnlyDeponCase{"3", nullptr, "DEP000000001", "", "", kDeponentText},
                      OnlyDeponCase{"2", "DEP000000001", "OTH000000001", "", "", ""},
                      OnlyDeponCase{"4", nullptr, "OTH000000001", "", "", ""}));

// --- requisite buttons and currencies ---

TEST_F(DestinationChecker, TheCurrencyRuleAllowsItsButtons)
{
    // A button is recognised by its object name, so renaming one in a form changes which rule it
    // falls under.
    const char* const buttons[] = {"bt_Add", "bt_AddCurr", "btnDeregister", "btnOther"};
    const struct {
        const char* code;
        // Position i belongs to buttons[i]: "-+--" under code 2 allows bt_AddCurr alone. Code 3
        // allows none of the four, and btnOther is allowed only under code 0.
        const char* allowed; // one letter per button: + allowed
    } rules[] = {{"0", "++++"}, {"1", "+---"}, {"2", "-+--"}, {"3", "----"}, {"4", "--+-"}};
    for (const auto& rule : rules) {
        AddDestination(QStringLiteral("T1"), QStringLiteral("1"), QStringLiteral("4"), QLatin1String(rule.code));
        // Needed in every round. The checker does not read a destination again while it is the
        // current one, so without this call all rounds after the first would still test code 0.
        FreeCheckerToDest();
        const TCheckerToDest& checker = CheckerForDestination(QStringLiteral("T1"));
        for (int i = 0; i < 4; ++i) {
            // A new button each time, so the answer rests on the name alone.
            QPushButton button;
            button.setObjectName(QLatin1String(buttons[i]));
            EXPECT_EQ(checker.CheckAllowCurrency(&button), rule.allowed[i] == '+')
                << "rule " << rule.code << ", " << buttons[i];
        }
    }
}

struct CurrencyCase {
    const char* destination;
    // Splits the listed currencies in two: true looks among the roubles, false among the others.
    // For T1, which lists RUB and USD, the pair false and "RUB" is therefore refused although RUB
    // is listed.
    bool rouble;
    // Empty asks whether the destination has any currency on the chosen side, not whether a
    // particular one is listed.
    const char* currency;
    bool allowed;
};

class DestinationCurrencies : public EditingDatabaseTest, public ::testing::WithParamInterface<CurrencyCase>
{
};

TEST_P(DestinationCurrencies, FollowTheDestinationsCurrencies)
{
    const CurrencyCase& c = GetParam();
    // After the deletion "06" has no rows at all, yet USD must be allowed for it, so its answer
    // cannot come from this table.
    Exec(QStringLiteral("delete from range_bank_cur where destination in ('06', '10', 'T1', 'T2');"
                        "insert into range_bank_cur (destination, currency_code) values "
                        "('10', 'RUB'), ('T1', 'RUB'), ('T1', 'USD'), ('T2', 'RUB')"));
    EXPECT_EQ(IsCurrencyAllowedForDestination(QLatin1String(c.destination), c.rouble, QLatin1String(c.currency)),
              c.allowed);
}

// T2 lists only RUB: with an empty currency it is refused for false and allowed for true. T3 has
// no rows, so even the empty currency is refused. For "06" both "RUB" and "RUR" count as the
// rouble, whichever way the flag is set.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinationCurrencies,
    ::testing::Values(
        // "06": any currency but the rouble, whatever the directory says.
        CurrencyCase{"06", true, "RUB", false}, CurrencyCase{"06", false, "RUR", false},
        CurrencyCase{"06", true, "USD", true}, CurrencyCase{"06", false, "", true},
        // "10": the rouble flag does not divide the currencies.
        CurrencyCase{"10", false, "", true}, CurrencyCase{"10", true, "", true}, CurrencyCase{"10", false, "RUB", true},
        CurrencyCase{"10", false, "USD", false},
        CurrencyCase{"T1", true, "", true}, CurrencyCase{"T1", false, "", true}, CurrencyCase{"T1", false, "USD", true},
        CurrencyCase{"T1", false, "EUR", false}, CurrencyCase{"T1", false, "RUB", false},
        CurrencyCase{"T2", false, "", false}, CurrencyCase{"T2", true, "", true}, CurrencyCase{"T3", true, "", false}));

// A kind is returned only when exactly one is in use. None and several give the same empty answer,
// so a caller cannot tell these two apart.
TEST_F(DestinationChecker, TheSecurityKindIsTheOneInUseAndBalanceAccountsAreThoseInUse)
{
    // T1 has a second kind that is out of use and must not count, T2 has two in use, and T4 has no
    // row at all.
    Exec(QStringLiteral("delete from range_bank_kinds where destination in ('T1', 'T2', 'T''3');"
                        "insert into range_bank_kinds (destination, security_kind, in_use) values "
                        "('T1', '1', 'Y'), ('T1', '2', 'N'), ('T2', '1', 'Y'), ('T2', '2', 'Y'), ('T''3', '4', 'Y');"
                        "delete from display_values where group_id = 'balance_accounts';"
                        "insert into display_values (group_id, field_name, field_value, display_value, in_use) values "
                        "('balance_accounts', 'acc', '40702', '', 'Y'), ('balance_accounts', 'acc', '40701', '', 'N')"));
    EXPECT_EQ(SecurityKindOfDestination(QStringLiteral("T1")), QStringLiteral("1"));
    EXPECT_EQ(SecurityKindOfDestination(QStringLiteral("T2")), QString());
    // The apostrophe is part of the key and has to match the stored row as it is.
    EXPECT_EQ(SecurityKindOfDestination(QStringLiteral("T'3")), QStringLiteral("4"));
    EXPECT_EQ(SecurityKindOfDestination(QStringLiteral("T4")), QString());
    EXPECT_TRUE(IsBalanceAccount(QStringLiteral("40702")));
    // The account is listed but out of use, which counts the same as not being listed.
    EXPECT_FALSE(IsBalanceAccount(QStringLiteral("40701")));
    // An account with an apostrophe is simply not found; it must not disturb the statement or
    // raise an error.
    EXPECT_FALSE(IsBalanceAccount(QStringLiteral("4'702")));
}

} // namespace
