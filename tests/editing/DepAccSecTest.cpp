// The participant, depo account and section frame: the participant lookup and
// captions each kind gives, the account and section lookups narrowed by the
// codes typed before them (typed codes are values, never statement text), and
// the identifier panel of the newer formats.
#include "EditingTestSupport.h"

#include "editing/controls/CodeEdit.h"
#include "editing/frames/DepAccSec.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Only the statement text and the captions are compared. No lookup is run, which is why this test
// needs no database fixture.
TEST(DepAccSecTest, EachKindGivesItsParticipantListAndTheCaptionsAreThePages)
{
    struct Case
    {
        TdasType kind;
        const char* sql;
        const char* dialog;
    };
    const Case cases[] = {
        {dasDeponents, "select PERSON_CODE, SHORT_NAME from q_deponents", "Депоненты"},
        {dasClients, "select PERSON_CODE, SHORT_NAME from q_clients where PERSON_CODE is not null",
         "Клиенты и инвесторы"},
        {dasEntrustor, "select PERSON_CODE, SHORT_NAME from q_contrag", "Филиалы и доверители"},
        {dasDeposit, "select PERSON_CODE, SHORT_NAME from q_deposit", "КВБ и депонент"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // A new frame for each kind, so nothing set for the previous kind can make the next one
        // pass.
        TfrmDepAccSec frame;
        frame.SetDataSet(c.kind, QStringLiteral("Депонента"), QStringLiteral("Счет"), QStringLiteral("Раздел"));
        // Trimming forgives blanks around the statement only. Spacing inside it, and the where
        // clause of the clients, must match exactly.
        EXPECT_EQ(frame.ceDeponent->SQLText().trimmed(), QString::fromUtf8(c.sql));
        EXPECT_EQ(frame.ceDeponent->CaptionDialog, QString::fromUtf8(c.dialog));
        EXPECT_EQ(frame.lbDep->text(), QStringLiteral("Депонента"));
        EXPECT_EQ(frame.lbAcc->text(), QStringLiteral("Счет"));
        EXPECT_EQ(frame.lbSec->text(), QStringLiteral("Раздел"));
    }
}

// Checks what the constructor alone sets up, before any call of SetDataSet. The lengths are limits
// on what can be typed: 12 for the account, 17 for the section, 8 for the section identifier.
TEST(DepAccSecTest, TheNewFrameOffersDeponentsUnderItsOwnCaptionsWithoutTheIdentifierPanel)
{
    TfrmDepAccSec frame;
    EXPECT_EQ(frame.ceDeponent->CaptionDialog, QStringLiteral("Депоненты"));
    EXPECT_EQ(frame.lbDep->text(), QStringLiteral("Депонент"));
    EXPECT_EQ(frame.lbAcc->text(), QStringLiteral("Счет депо"));
    EXPECT_EQ(frame.lbSec->text(), QStringLiteral("Раздел счета депо"));
    EXPECT_EQ(frame.ceAccount->MaxLength(), 12);
    EXPECT_EQ(frame.ceSection->MaxLength(), 17);
    EXPECT_EQ(frame.SectionIdentCodeEdit->MaxLength(), 8);
    EXPECT_FALSE(frame.ModernMode());
    // The frame has to be shown before the panel is asked: a child of a hidden window is never
    // visible, so the check would pass without proving anything.
    frame.show();
    EXPECT_FALSE(frame.ModernPanel->isVisible());
}

// Setting the mode it already has must change nothing. With a base height of 60 and a panel of 30,
// two calls with true give 90 and not 120, and two calls with false give 60 and not 30.
TEST(DepAccSecTest, TheIdentifierPanelGrowsTheFrameOnceAndShrinksItBack)
{
    // Embedded as a page places it: the page, not the layout, sizes the frame.
    QWidget page;
    page.resize(800, 300);
    // The page owns the frame as its parent widget and deletes it when the page goes out of scope.
    auto* frame = new TfrmDepAccSec(&page);
    frame->setGeometry(0, 0, 700, 60);
    page.show();
    // Read back after the page is shown and not assumed to be the 60 asked for, so the later
    // comparisons start from the height the frame really has.
    const int base = frame->height();
    const int panel = frame->ModernPanel->sizeHint().height();
    // With a panel height of zero the comparisons below would hold even if the frame never grew.
    ASSERT_GT(panel, 0);

    frame->SetModernMode(true);
    frame->SetModernMode(true);
    EXPECT_TRUE(frame->ModernPanel->isVisible());
    EXPECT_EQ(frame->height(), base + panel);

    frame->SetModernMode(false);
    frame->SetModernMode(false);
    EXPECT_FALSE(frame->ModernPanel->isVisible());
    EXPECT_EQ(frame->height(), base);
}

class DepAccSecDbTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before any statement is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A participant whose code holds an apostrophe has accounts of its own:
        // its code must reach the lookup as it is.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('DEP1', 'Депонент один', 'Y', 'N', 'N'), ('DEP2', 'Депонент два', 'Y', 'N', 'N'), "
            "('O''NEIL', 'О''Нил', 'Y', 'N', 'N'), ('TRUST1', 'Доверитель', 'N', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values "
            "('ACC1', 'DEP1'), ('ACC2', 'DEP2'), ('ACC3', 'O''NEIL');"
            "insert into sections (person_code, account_code, section_code) values "
            "('DEP1', 'ACC1', 'S1'), ('DEP2', 'ACC2', 'S2'), ('O''NEIL', 'ACC3', 'S3')"));
        frame.show();
    }

    // Sends the focus event straight to the inner line edit. sendEvent returns after the event is
    // handled, so the edit has been entered by the time its code is set, whether or not the window
    // has the real focus.
    static void Enter(TCodeEdit& edit)
    {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit.Edit(), &focusIn);
    }

    // Types the codes in order, entering each edit as the user would.
    void Type(const QString& participant, const QString& account, const QString& section)
    {
        // The order matters: the account edit is entered after the participant is set and the
        // section edit after both, so each lookup can take up the codes before it.
        frame.ceDeponent->SetCodeStr(participant);
        Enter(*frame.ceAccount);
        frame.ceAccount->SetCodeStr(account);
        Enter(*frame.ceSection);
        frame.ceSection->SetCodeStr(section);
    }

    // Built together with the fixture, which is before SetUp runs, so the frame exists before the
    // rows of the test do. Within one test all cases share it.
    TfrmDepAccSec frame;
};

// A section is found only when the participant and the account both fit it: S2 exists, but under
// DEP2 and ACC2, so it is not found after DEP1 and ACC1.
TEST_F(DepAccSecDbTest, AccountsAndSectionsAreThoseOfTheCodesTypedBefore)
{
    struct Case
    {
        const char* what;
        const char* participant;
        const char* account;
        const char* section;
        bool participantFound;
        bool accountFound;
        bool sectionFound;
    };
    // In the last two rows the quotes belong to the code. The whole text is compared with the
    // stored codes, equals none of them, and that edit and the ones after it find nothing.
    const Case cases[] = {
        {"its own account and section", "DEP1", "ACC1", "S1", true, true, true},
        {"another's account", "DEP1", "ACC2", "S2", true, false, false},
        {"another account's section", "DEP1", "ACC1", "S2", true, true, false},
        {"no participant lists nothing", "", "ACC1", "S1", false, false, false},
        {"an apostrophe in the code", "O'NEIL", "ACC3", "S3", true, true, true},
        {"a code that would widen the statement", "X' or '1'='1", "ACC1", "S1", false, false, false},
        {"an account that would widen the statement", "DEP1", "' or ''='", "S1", true, false, false},
    };
    // One frame takes all rows in turn, so a row also shows that the codes and results of the row
    // before do not linger.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Type(QString::fromUtf8(c.participant), QString::fromUtf8(c.account), QString::fromUtf8(c.section));
        EXPECT_EQ(frame.ceDeponent->Found(), c.participantFound);
        EXPECT_EQ(frame.ceAccount->Found(), c.accountFound);
        EXPECT_EQ(frame.ceSection->Found(), c.sectionFound);
        // A code that is not found is an ordinary result and not an error: nothing may be
        // reported, even in the rows where no lookup succeeds.
        EXPECT_TRUE(Reported().isEmpty()) << Reported().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DepAccSecDbTest, TheLookupDialogsNameTheCodesTheyAreNarrowedBy)
{
    // The section is left empty. Its caption follows from the two codes before it and does not
    // wait for a section to be typed.
    Type(QStringLiteral("DEP1"), QStringLiteral("ACC1"), QString());
    EXPECT_EQ(frame.ceAccount->CaptionDialog, QStringLiteral("Счета депонента DEP1"));
    EXPECT_EQ(frame.ceSection->CaptionDialog, QStringLiteral("Разделы депонента DEP1, на счете ACC1"));
    EXPECT_EQ(frame.Edit3->text(), QStringLiteral("Депонент один"));
}

TEST_F(DepAccSecDbTest, AnEntrustorPageListsBranchesAndTrustorsNotDeponents)
{
    // Switches a frame that is already shown. The kind set last decides the list: TRUST1 is
    // flagged as an entrustor, DEP1 only as a deponent, so the second code is no longer found.
    frame.SetDataSet(dasEntrustor, QStringLiteral("Депонента"), QStringLiteral("Счет депо"),
                     QStringLiteral("Раздел счета депо"));
    frame.ceDeponent->SetCodeStr(QStringLiteral("TRUST1"));
    EXPECT_TRUE(frame.ceDeponent->Found());
    EXPECT_EQ(frame.Edit3->text(), QStringLiteral("Доверитель"));
    frame.ceDeponent->SetCodeStr(QStringLiteral("DEP1"));
    EXPECT_FALSE(frame.ceDeponent->Found());

    // Affects only the picture; nothing is checked after this line.
    frame.SetModernMode(true);
    // A picture to look at: the frame as an order page shows it.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Without the variable the test writes no file. The result of saving is not checked, so a
    // directory that cannot be written to does not fail the test.
    if (!picture.isEmpty())
        frame.grab().save(picture + QStringLiteral("/dep-acc-sec.png"));
}

} // namespace
