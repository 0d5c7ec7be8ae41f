// The securities lines of a payment requisite on the program's database: the
// list frame (its limit for destination "08", its check, adding and deleting
// lines) and the line editor (the section by the account's type, the group's
// rules, the section's length question, the lookups by receiver, currency,
// group and issuer, values typed with apostrophes).
#include "PayReqSecSupport.h"

#include "CheckResultsSupport.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/PayReqSec2.h"

#include "editing/controls/DataSource.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QStringList kLineFields{QStringLiteral("depo_acc_c"), QStringLiteral("section_co"),
                              QStringLiteral("security_c"), QStringLiteral("sec_type_07"),
                              QStringLiteral("issuer_code")};

class PayReqSecFrameTest : public PayReqSecDatabaseTest
{
protected:
    std::unique_ptr<TfrmPayReqSec2> MakeFrame(TDataSet& lines, const QString& destination)
    {
        auto frame = std::make_unique<TfrmPayReqSec2>();
        frame->OpenFrameDataSet(&lines, 990001, 1);
        frame->SetReadOnly(false);
        frame->SetOrder07Destination(destination);
        return frame;
    }

    // Adds a line through the dialog with the account typed, confirmed or not.
    static void AddLine(TfrmPayReqSec2& frame, const QString& account, bool ok = true,
                        const QString& security = QString())
    {
        WhenShown<TPaymentReqSec2>(
            [account, security](TPaymentReqSec2& dialog) {
                SetField(*dialog.dsPaymentReqSec()->DataSet(), QStringLiteral("depo_acc_c"), account);
                if (!security.isEmpty())
                    SetField(*dialog.dsPaymentReqSec()->DataSet(), QStringLiteral("security_c"), security);
            },
            ok);
        frame.bt_AddClick();
    }
};

TEST_F(PayReqSecFrameTest, Destination08TakesASingleLine)
{
    auto lines = Lines();
    auto frame = MakeFrame(*lines, QStringLiteral("08"));
    EXPECT_EQ(frame->MaxEntries(), 1);
    EXPECT_TRUE(frame->bt_Add->isEnabled());

    AddLine(*frame, kClientPayAccount);
    ASSERT_EQ(lines->RecordCount(), 1);
    EXPECT_FALSE(frame->bt_Add->isEnabled());
    EXPECT_EQ(frame->ValidCheck(), QString());

    // Another destination lifts the limit.
    frame->SetOrder07Destination(QStringLiteral("07"));
    EXPECT_EQ(frame->MaxEntries(), 0);
    EXPECT_TRUE(frame->bt_Add->isEnabled());

    // Two lines stored before: the list cannot be saved for "08".
    auto stored = Lines({QStringLiteral("1, 'MS0000000011', null"), QStringLiteral("2, 'MS0000000022', null")});
    auto second = MakeFrame(*stored, QStringLiteral("08"));
    EXPECT_FALSE(second->bt_Add->isEnabled());
    EXPECT_EQ(second->ValidCheck(), QStringLiteral("Для 08 назначения можно указать только одну область применения"));
    second->SetOrder07Destination(QStringLiteral("06"));
    EXPECT_EQ(second->ValidCheck(), QString());
}

TEST_F(PayReqSecFrameTest, TheFirstSectionWithoutAnAccountFailsTheListAgainstTheGrid)
{
    auto lines = Lines({QStringLiteral("1, 'MS0000000011', '00000000000000001'"),
                        QStringLiteral("2, null, '00000000000000002'"), QStringLiteral("3, '', '00000000000000003'")});
    auto frame = MakeFrame(*lines, QStringLiteral("06"));
    lines->Last();

    EXPECT_FALSE(frame->SyntaxCheck());
    EXPECT_EQ(ReportedTexts(),
              QStringList{QStringLiteral("Заполнение раздела допускается только при заполнении номера счета @-1")});
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame->grdPaymentReq);
    EXPECT_EQ(lines->RecNo(), 1);
    EXPECT_FALSE(lines->ControlsDisabled());

    // With the accounts given the list passes.
    for (lines->First(); !lines->Eof(); lines->Next()) {
        SetField(*lines, QStringLiteral("depo_acc_c"), kClientPayAccount);
        lines->Post();
    }
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(frame->SyntaxCheck());
    EXPECT_EQ(ReportedTexts(), QStringList());
}

// Lines stored before keep their numbers; a new one takes the next number
// above them even when the owner did not say which it used, and the list
// saves without a key clash.
TEST_F(PayReqSecFrameTest, AddedLinesAreNumberedAboveTheStoredOnesAndSaveWithTheirKeys)
{
    auto lines = Lines({QStringLiteral("3, 'MS0000000011', null"), QStringLiteral("7, 'MS0000000022', null")});
    auto frame = MakeFrame(*lines, QStringLiteral("06"));

    AddLine(*frame, kBranchAccount, true, QStringLiteral("TSEC1"));
    ASSERT_EQ(lines->RecordCount(), 3);
    EXPECT_EQ(lines->State(), dsBrowse);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("pay_req_sec_id")).AsInteger(), 8);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("doc_id")).AsInteger(), 990001);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("pay_req_id")).AsInteger(), 1);
    EXPECT_EQ(frame->PayReqSecId(), 8);
    EXPECT_TRUE(frame->Modified());

    // A line given up leaves nothing; its number is not used again.
    AddLine(*frame, kClientPayAccount, false);
    EXPECT_EQ(lines->RecordCount(), 3);
    // The line shown afterwards is left as it was, not put into edit by the dialog's edits.
    EXPECT_EQ(lines->State(), dsBrowse);
    AddLine(*frame, kClientPayAccount);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("pay_req_sec_id")).AsInteger(), 10);

    lines->UpdateBatch();
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(pay_req_sec_id || ':' || depo_acc_c, ' ' order by "
                                    "pay_req_sec_id) from o07_pay_req_sec where doc_id = 990001"))
                  .toString(),
              QStringLiteral("3:MS0000000011 7:MS0000000022 8:MS0000000033 10:MS0000000011"));
    EXPECT_EQ(Scalar(QStringLiteral("select security_c || ' ' || sec_type_07 || ' ' || issuer_code from "
                                    "o07_pay_req_sec where doc_id = 990001 and pay_req_sec_id = 8"))
                  .toString(),
              QStringLiteral("TSEC1 1 TISS1"));
}

TEST_F(PayReqSecFrameTest, DeletingALineAsksFirstAndAReadOnlyListNeitherAddsNorDeletes)
{
    auto lines = Lines({QStringLiteral("1, 'MS0000000011', null"), QStringLiteral("2, 'MS0000000022', null")});
    auto frame = MakeFrame(*lines, QStringLiteral("06"));

    messages.Answer(IDNO);
    frame->bt_DelClick();
    EXPECT_EQ(lines->RecordCount(), 2);
    EXPECT_FALSE(frame->Modified());
    messages.Answer(IDYES);
    frame->bt_DelClick();
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_TRUE(frame->Modified());
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages().at(0).text, QStringLiteral("Вы уверены, что хотите удалить строку?"));

    frame->SetReadOnly(true);
    EXPECT_FALSE(frame->bt_Add->isEnabled());
    EXPECT_FALSE(frame->bt_Del->isEnabled());
    EXPECT_FALSE(frame->pnlButtons->isEnabled());
    frame->bt_AddClick();
    frame->bt_DelClick();
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(messages.Messages().size(), 2u);
    // Only a writable list is made read-only again by False.
    frame->SetReadOnly(false);
    EXPECT_TRUE(frame->ReadOnly());
}

TEST_F(PayReqSecFrameTest, TheGridShowsTheFiveColumnsInOrderWithTheNamesOfGroupAndIssuer)
{
    Exec(QStringLiteral("insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c, sec_type_07, "
                        "issuer_code) values (990001, 1, 1, 'MS0000000011', '1', 'TISS1')"));
    auto lines = Lines();
    auto frame = MakeFrame(*lines, QStringLiteral("06"));
    const TFiltereddxDBGrid& grid = *frame->grdPaymentReq;
    QStringList captions;
    for (int visual = 0; visual < grid.horizontalHeader()->count(); ++visual) {
        const int logical = grid.horizontalHeader()->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            captions << grid.model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Номер счета депо"), QStringLiteral("Раздел счета депо"),
                                     QStringLiteral("Код ценной бумаги"),
                                     QStringLiteral("Группа ц/б для выплаты доходов"), QStringLiteral("Эмитент")}));
    EXPECT_EQ(TfrmPayReqSec2::CellText(QStringLiteral("sec_type_07"), QStringLiteral("1")), QStringLiteral("1 Акции"));
    EXPECT_EQ(TfrmPayReqSec2::CellText(QStringLiteral("issuer_code"), QStringLiteral("TISS1")),
              QStringLiteral("TISS1 Эмитент один"));
    EXPECT_EQ(TfrmPayReqSec2::CellText(QStringLiteral("depo_acc_c"), kClientPayAccount), kClientPayAccount);

    // The captions of fields the destination forbids are greyed: for "11" all but the account.
    frame->SetOrder07Destination(QStringLiteral("11"));
    const QColor normal(Qt::black);
    QStringList greyed;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        QColor colour = normal;
        grid.OnGetHeaderTextColor(column, colour);
        if (!grid.isColumnHidden(column) && colour != normal)
            greyed << grid.ColumnField(column)->FieldName();
    }
    greyed.sort();
    EXPECT_EQ(greyed, (QStringList{QStringLiteral("issuer_code"), QStringLiteral("sec_type_07"),
                                   QStringLiteral("section_co"), QStringLiteral("security_c")}));

    frame->SetViewOnly(true);
    EXPECT_FALSE(frame->pnlButtons->isVisibleTo(frame.get()));
    EXPECT_FALSE(grid.isEnabled());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::NoSelection);
}

// --- the line editor ---

class PayReqSecDialogTest : public PayReqSecDatabaseTest
{
protected:
    // The dialog bound to one line being edited, of rouble requisites unless told.
    std::unique_ptr<TPaymentReqSec2> Open(const QString& destination, const QVariantList& line,
                                          bool ruble = true, bool readOnly = false)
    {
        rows = MakeDataSet(kLineFields, {line});
        rows->Edit();
        auto dialog = std::make_unique<TPaymentReqSec2>();
        dialog->SetDataSet(rows.get(), ruble, readOnly, destination);
        return dialog;
    }

    QString Row(const QString& field) const { return rows->FieldByName(field).AsString(); }

    // A fresh run of the dialog's check: whether it passed and what it reported.
    std::pair<bool, QStringList> Check(TPaymentReqSec2& dialog)
    {
        OrderSyntaxChecker().BeginChecking();
        const bool passed = dialog.SyntaxCheck();
        return {passed, ReportedDescriptions()};
    }

    std::unique_ptr<TKVBClientDataSet> rows;
};

// Destinations "06" and "07" make the section required when the account's
// type pays by sections and clear it for an account that is not known; a
// destination that forbids sections makes it read-only and empty.
TEST_F(PayReqSecDialogTest, TheSectionFollowsTheDestinationAndTheAccountsType)
{
    struct Case
    {
        const char* destination;
        QString account;
        TSectionEditState state;
        QString section; // afterwards
    } cases[] = {
        {"06", kClientPayAccount, sesRequired, kSection17},
        {"07", kClientPayAccount, sesRequired, kSection17},
        {"07", kClientOtherAccount, sesFree, kSection17},
        {"06", QStringLiteral("MS0000000099"), sesFree, QString()},
        {"06", QStringLiteral("X' OR '1'='1"), sesFree, QString()},
        {"09", QStringLiteral("MS0000000099"), sesFree, kSection17},
        {"11", kClientPayAccount, sesReadOnly, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << " " << c.account.toStdString());
        auto dialog = Open(QString::fromLatin1(c.destination), {c.account, kSection17, QString(), QString(), QString()});
        EXPECT_EQ(dialog->SectionState(), c.state);
        EXPECT_EQ(Row(QStringLiteral("section_co")), c.section);
        EXPECT_EQ(dialog->ceSection->ReadOnly(), c.state == sesReadOnly);
        // The colour shows where the user types.
        EXPECT_EQ(dialog->ceSection->Edit()->palette().color(QPalette::Base) == QColor(Qt::cyan),
                  c.state == sesRequired);
        EXPECT_EQ(dialog->Label3->isEnabled(), c.state != sesReadOnly);
    }

    // Typing another account decides again.
    auto dialog = Open(QStringLiteral("06"), {kClientOtherAccount, QString(), QString(), QString(), QString()});
    EXPECT_EQ(dialog->SectionState(), sesFree);
    dialog->ceDepoAccCode->SetCodeStr(kClientPayAccount);
    EXPECT_EQ(dialog->SectionState(), sesRequired);
}

// The sections offered are those of accounts paying by sections, of the
// account when one is given; a section chosen without an account brings its own.
TEST_F(PayReqSecDialogTest, ASectionFoundWithoutAnAccountBringsItsAccount)
{
    Exec(QStringLiteral("insert into section_types (section_type, description) values ('TS', 'Тестовый раздел');"
                        "insert into sections (person_code, account_code, section_code, section_type) values "
                        "('TBR1', 'MS0000000033', '00000000000000001', 'TS')"));
    auto dialog = Open(QStringLiteral("06"), {QString(), QString(), QString(), QString(), QString()});
    emit dialog->ceSection->Entered();
    dialog->ceSection->SetText(kSection17);
    EXPECT_TRUE(dialog->ceSection->Found());
    EXPECT_EQ(dialog->Edit3->text(), QStringLiteral("Тестовый раздел"));
    EXPECT_EQ(Row(QStringLiteral("depo_acc_c")), kBranchAccount);
    EXPECT_EQ(dialog->ceSection->Text(), kSection17);
    EXPECT_EQ(Row(QStringLiteral("section_co")), kSection17);
    // With the account known the section stays, now required by its type.
    EXPECT_EQ(dialog->SectionState(), sesRequired);

    // Another account's sections are not offered.
    auto other = Open(QStringLiteral("06"), {kClientPayAccount, QString(), QString(), QString(), QString()});
    emit other->ceSection->Entered();
    other->ceSection->SetText(kSection17);
    EXPECT_FALSE(other->ceSection->Found());
    EXPECT_EQ(Row(QStringLiteral("depo_acc_c")), kClientPayAccount);
}

TEST_F(PayReqSecDialogTest, ARequiredSectionLeftEmptyFailsWithTheLabelsCaption)
{
    auto dialog = Open(QStringLiteral("06"), {kClientPayAccount, QString(), QString(), QString(), QString()});
    const auto [passed, reported] = Check(*dialog);
    EXPECT_FALSE(passed);
    EXPECT_EQ(reported,
              QStringList{QStringLiteral("Обязательное поле \"Номер раздела /\r\nсубсчета депо\" должно быть заполнено")});
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), dialog->ceSection);

    SetField(*rows, QStringLiteral("section_co"), kSection17);
    EXPECT_EQ(Check(*dialog), std::make_pair(true, QStringList()));
}

TEST_F(PayReqSecDialogTest, TheGroupRulesOfTheDestinationAreCheckedOnTheLine)
{
    const QString for07 = QStringLiteral("Для 07 и 09 назначения поле 'Группы ц/б для выплаты доходов' обязательно");
    const QString for06 = QStringLiteral("Для 06 назначения поле 'Группа ц/б для выплаты доходов' обязательно для "
                                         "заполнения, если заполнено поле 'Эмитент'");
    struct Case
    {
        const char* destination;
        const char* group;
        const char* issuer;
        QStringList errors;
    } cases[] = {
        {"07", "", "TISS1", {for07}},
        {"09", "", "", {for07}},
        {"06", "", "TISS1", {for06}},
        {"06", "1", "TISS1", {}},
        {"07", "1", "TISS1", {}},
        {"09", "8", "", {}},
        // A group that is none of the destination's fails, and says so.
        {"06", "8", "", {QStringLiteral("Значение \"8\" поля \"Группа ц/б для выплаты доходов\" отсутствует в справочнике")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << " '" << c.group << "' " << c.issuer);
        auto dialog = Open(QString::fromLatin1(c.destination),
                           {kClientOtherAccount, QString(), QString(), QString(), QString()});
        SetField(*rows, QStringLiteral("sec_type_07"), QString::fromLatin1(c.group));
        SetField(*rows, QStringLiteral("issuer_code"), QString::fromLatin1(c.issuer));
        const auto [passed, reported] = Check(*dialog);
        EXPECT_EQ(reported, c.errors);
        EXPECT_EQ(passed, c.errors.isEmpty());
        if (!c.errors.isEmpty()) {
            EXPECT_EQ(FirstControlOf(ReportedAt(0)), dialog->edSecType07);
        }
    }
}

// Yes stops the check without a word and leaves the value to be corrected;
// No goes on with the check.
TEST_F(PayReqSecDialogTest, ASectionOfAnotherLengthIsQuestionedAndYesLeavesItToTheUser)
{
    const QString question =
        QStringLiteral("Длина поля «Номер раздела/субсчета депо» должна быть равна 17.\rИсправить введенное значение?");
    auto dialog = Open(QStringLiteral("07"), {kClientOtherAccount, QStringLiteral("12345"), QString(),
                                              QStringLiteral("1"), QStringLiteral("TISS1")});
    messages.Answer(IDYES);
    OrderSyntaxChecker().BeginChecking();
    EXPECT_THROW(dialog->SyntaxCheck(), EAbort);
    EXPECT_EQ(Row(QStringLiteral("section_co")), QStringLiteral("12345"));
    EXPECT_EQ(ReportedDescriptions(), QStringList());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().at(0).text, question);
    EXPECT_EQ(messages.Messages().at(0).flags, MB_YESNO | MB_ICONQUESTION);

    messages.Answer(IDNO);
    const auto [passed, reported] = Check(*dialog);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(reported.contains(QStringLiteral("Неверно указан раздел \"12345\""))) << reported.join(u'|').toStdString();
    EXPECT_EQ(Row(QStringLiteral("section_co")), QStringLiteral("12345"));
}

TEST_F(PayReqSecDialogTest, TheReceiverDecidesWhoseAccountsAreOffered)
{
    struct Case
    {
        const char* receiver;
        QString account;
        bool found;
        const char* owner;
    } cases[] = {
        {"KVB000000000", kBranchAccount, true, "Филиал"},
        {"KVB000000000", kClientPayAccount, false, ""},
        {"NDC000000001", kClientPayAccount, true, "Клиент"},
        {"NDC000000001", kBranchAccount, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.receiver << " " << c.account.toStdString());
        ReceiverDocument document(QString::fromLatin1(c.receiver));
        auto dialog = Open(QStringLiteral("06"), {c.account, QString(), QString(), QString(), QString()});
        EXPECT_EQ(dialog->ceDepoAccCode->Found(), c.found);
        if (c.found) {
            EXPECT_EQ(dialog->Edit2->text(), QString::fromUtf8(c.owner));
        } else {
            EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("Номер счета депо не найден"));
        }
    }
}

// A security found takes its group and issuer into the line; one that is not
// in the directory clears them when the user leaves it, a code with an
// apostrophe included.
TEST_F(PayReqSecDialogTest, TheSecurityBringsItsGroupAndIssuerAndAnUnknownOneTakesThemAway)
{
    auto dialog = Open(QStringLiteral("06"), {kClientOtherAccount, QString(), QString(), QString(), QString()});
    emit dialog->edSecCode->Entered();
    dialog->edSecCode->SetText(QStringLiteral("TSEC1"));
    // What the user typed stays while the row takes the rest.
    EXPECT_EQ(dialog->edSecCode->Text(), QStringLiteral("TSEC1"));
    EXPECT_EQ(Row(QStringLiteral("security_c")), QStringLiteral("TSEC1"));
    EXPECT_EQ(Row(QStringLiteral("sec_type_07")), QStringLiteral("1"));
    EXPECT_EQ(Row(QStringLiteral("issuer_code")), QStringLiteral("TISS1"));
    EXPECT_EQ(dialog->Edit4->text(), QStringLiteral("Акции"));

    for (const QString& unknown : {QStringLiteral("NOSUCH"), QStringLiteral("A'B")}) {
        SCOPED_TRACE(unknown.toStdString());
        SetField(*rows, QStringLiteral("sec_type_07"), QStringLiteral("1"));
        SetField(*rows, QStringLiteral("issuer_code"), QStringLiteral("TISS1"));
        dialog->edSecCode->SetText(unknown);
        emit dialog->edSecCode->CodeExit();
        EXPECT_EQ(Row(QStringLiteral("sec_type_07")), QString());
        EXPECT_EQ(Row(QStringLiteral("issuer_code")), QString());
        EXPECT_EQ(dialog->edSecCode->Text(), unknown);
    }
}

// Leaving the group marks the edits again and empties what the group forbids:
// for "07" a group "5" takes no issuer.
TEST_F(PayReqSecDialogTest, LeavingTheGroupEmptiesWhatItForbids)
{
    struct Case
    {
        const char* group;
        const char* issuer; // afterwards
        bool issuerReadOnly;
    } cases[] = {{"5", "", true}, {"1", "TISS1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        auto dialog = Open(QStringLiteral("07"), {kClientOtherAccount, QString(), QString(), QStringLiteral("1"),
                                                  QStringLiteral("TISS1")});
        SetField(*rows, QStringLiteral("sec_type_07"), QString::fromLatin1(c.group));
        emit dialog->edSecType07->CodeExit();
        EXPECT_EQ(Row(QStringLiteral("issuer_code")), QString::fromLatin1(c.issuer));
        EXPECT_EQ(dialog->edIssuer->ReadOnly(), c.issuerReadOnly);
    }
}

// The securities offered are those of the requisite's currency, of the
// group when it is one of the destination's, of the issuer; the issuers
// offered are those of the group's securities. Codes with apostrophes are
// looked up as values.
TEST_F(PayReqSecDialogTest, TheLookupsKeepToTheCurrencyTheGroupAndTheIssuer)
{
    struct Case
    {
        bool ruble;
        QString group;
        QString issuer;
        const char* security;
        bool securityFound;
        bool issuerFound;
    } cases[] = {
        {true, QString(), QString(), "TSEC1", true, true},
        {false, QString(), QString(), "TSEC1", false, true},
        {false, QString(), QString(), "TSEC2", true, true},
        {true, QStringLiteral("1"), QStringLiteral("TISS1"), "TSEC1", true, true},
        {true, QStringLiteral("1"), QStringLiteral("TISS2"), "TSEC1", false, true},
        {true, QStringLiteral("8"), QStringLiteral("TISS2"), "TSEC8", false, false},
        {true, QStringLiteral("1'"), QStringLiteral("T'ISS"), "TSEC1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ruble << " '" << c.group.toStdString() << "' "
                                        << c.issuer.toStdString() << " " << c.security);
        auto dialog = Open(QStringLiteral("06"), {kClientOtherAccount, QString(), QString(), c.group, c.issuer}, c.ruble);
        dialog->PrepareSecurityLookups();
        dialog->edSecCode->SetText(QString::fromLatin1(c.security));
        EXPECT_EQ(dialog->edSecCode->Found(), c.securityFound);
        EXPECT_TRUE(dialog->edSecCode->DictionarySQL()->Active());
        // TISS2 issues securities of group 1 only.
        dialog->edIssuer->SetText(QStringLiteral("TISS2"));
        EXPECT_EQ(dialog->edIssuer->Found(), c.issuerFound);
        EXPECT_TRUE(dialog->edIssuer->DictionarySQL()->Active());
    }
}

TEST_F(PayReqSecDialogTest, ADestinationWithOneSecuritiesKindGivesItsGroupToANewLine)
{
    struct Case
    {
        const char* destination;
        bool readOnly;
        const char* group;
    } cases[] = {
        {"09", false, "8"},
        {"07", false, ""},
        {"09", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << " " << c.readOnly);
        auto dialog = Open(QString::fromLatin1(c.destination),
                           {kClientOtherAccount, QString(), QString(), QString(), QString()}, true, c.readOnly);
        EXPECT_EQ(Row(QStringLiteral("sec_type_07")), QString::fromLatin1(c.group));
        EXPECT_EQ(dialog->EnabledOk(), !c.readOnly);
    }

    // The groups offered are the destination's kinds.
    auto dialog = Open(QStringLiteral("09"), {kClientOtherAccount, QString(), QString(), QString(), QString()});
    EXPECT_EQ(dialog->Edit4->text(), QStringLiteral("ГКО"));
    dialog->edSecType07->SetCodeStr(QStringLiteral("N9"));
    EXPECT_FALSE(dialog->edSecType07->Found());
    EXPECT_EQ(dialog->Edit4->text(), QStringLiteral("Не найдено в справочнике"));
}

} // namespace
