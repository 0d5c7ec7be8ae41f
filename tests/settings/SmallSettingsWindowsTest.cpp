// The crypto sessions, the crypto server's values and the state colours.
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "mainwindow/settings/ChangeColors.h"
#include "mainwindow/settings/CounterDialog.h"
#include "mainwindow/settings/CryptoServDialog.h"
#include "mainwindow/settings/CryptoSessions.h"
#include "mainwindow/status/StatusColors.h"

#include "HeaderFit.h"
#include "SettingsTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Covers four small settings windows and the colour conversions: the crypto sessions, the crypto
// server's values, a counter and the state colours. The windows are driven by calling their
// handlers or setting their fields, and the outcome is read from the fake below, the parameter
// store, the returned counter or the user_props table. This fake keeps its sessions in a plain
// list and logs Stop and Initialize, so a test sees both the call made and the list left after it.
// Only the colour window's tests need the database.
class FakeCryptoSessions final : public ICryptoSessions
{
public:
    QList<TCryptoSessionRow> Sessions() override { return rows; }
    void Stop(int index) override
    {
        calls << QStringLiteral("Stop %1").arg(index);
        // A negative index stands for the whole list, otherwise the index is a position in rows
        // and must exist.
        if (index < 0)
            rows.clear();
        else
            rows.removeAt(index);
    }
    void Initialize() override
    {
        calls << QStringLiteral("Initialize");
        // The list is replaced, not extended, so a repeated call still leaves one session.
        rows = {{QStringLiteral("CN=Первый"), QStringLiteral("K1"), QStringLiteral("GOST")}};
    }

    QList<TCryptoSessionRow> rows;
    QStringList calls;
};

const QString kStopAll = QStringLiteral("Вы действительно хотите остановить все криптосессии ?");

// Without a selection the window passes -1, and it asks first only when there is more than one
// session to lose. With two sessions and IDNO nothing is called and both stay; with row 1 selected
// "Stop 1" goes out without a question and one is left.
TEST(CryptoSessionsWindow, StopAsksOnlyForBothSessionsWithoutASelection)
{
    const struct
    {
        int sessions;
        int selected; // -1: none
        int answer;   // 0: no question expected
        const char* stops;
        int left;
    } cases[] = {
        {0, -1, 0, "", 0},
        {1, -1, 0, "Stop -1", 0},
        {2, -1, IDYES, "Stop -1", 0},
        {2, -1, IDNO, "", 2},
        {2, 1, 0, "Stop 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sessions << " sessions, selected " << c.selected);
        RecordingMessageService messages;
        ScopedMessageService installed(messages);
        // An answer is prepared only where a question is due; the comparison of the texts below
        // catches a question that was not expected.
        if (c.answer)
            messages.Answer(c.answer);
        FakeCryptoSessions sessions;
        // The rows have to be there before the window is built, since the constructor already
        // fills the list.
        for (int i = 0; i < c.sessions; ++i)
            sessions.rows << TCryptoSessionRow{QStringLiteral("CN=%1").arg(i), QStringLiteral("K%1").arg(i),
                                               QStringLiteral("GOST")};
        TfrmCryptoSessions window(sessions);
        EXPECT_EQ(window.windowTitle(), QStringLiteral(" Криптосессии"));
        ASSERT_EQ(window.lvSessions->topLevelItemCount(), c.sessions);
        if (c.selected >= 0) {
            window.lvSessions->setCurrentItem(window.lvSessions->topLevelItem(c.selected));
            window.lvSessions->topLevelItem(c.selected)->setSelected(true);
        }
        // The handler is called directly because a click on a disabled button does nothing in Qt,
        // and the case without sessions has to reach the code as well.
        window.btStopClick();
        EXPECT_EQ(sessions.calls.join('/'), QString::fromLatin1(c.stops));
        EXPECT_EQ(messages.Texts(), c.answer ? QStringList{kStopAll} : QStringList{});
        EXPECT_EQ(window.lvSessions->topLevelItemCount(), c.left);
    }
}

TEST(CryptoSessionsWindow, InitialiseFillsTheListAgain)
{
    FakeCryptoSessions sessions;
    TfrmCryptoSessions window(sessions);
    EXPECT_EQ(window.lvSessions->topLevelItemCount(), 0);
    window.btInitClick();
    ASSERT_EQ(window.lvSessions->topLevelItemCount(), 1);
    EXPECT_EQ(window.lvSessions->topLevelItem(0)->text(0), QStringLiteral("CN=Первый"));
    EXPECT_EQ(window.lvSessions->topLevelItem(0)->text(1), QStringLiteral("K1"));
    EXPECT_EQ(window.lvSessions->topLevelItem(0)->text(2), QStringLiteral("GOST"));
}

// Gives the dialog a parameter store and a log file of its own in a temporary folder, without a
// database.
class CryptoServDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the store and the log are given up
        // while dir still exists.
        SetParamStore(nullptr);
        FreeLogFile();
    }
    TempDir dir;
    RecordingMessageService messages;
    // Declared after messages and therefore destroyed before it, so the service is uninstalled
    // while the object it refers to is still alive.
    ScopedMessageService installed{messages};
};

// The first half starts from values the dialog cannot show: "x" is no index and falls back to 0,
// and "OTHER" is no known choice and falls back to SUBJECT. The second half changes the fields,
// accepts and reads the store: the PKI type is kept as its index, here "2", the identification
// type as its text, ALIAS.
TEST_F(CryptoServDialogTest, ShowsTheStoredValuesAndKeepsThePasswordScrambled)
{
    TZELTParamStore& params = *ParamStore();
    params.SetPBNS(QStringLiteral("crsPKIType"), QStringLiteral("x"));
    params.SetPBNS(QStringLiteral("crsCrSrvPassword"), ScrambleStr(QStringLiteral("секрет")));
    params.SetPBNS(QStringLiteral("crsSessionIdentType"), QStringLiteral("OTHER"));
    params.SetPBNS(QStringLiteral("crsServerString"), QStringLiteral("10.0.0.1:1500"));
    {
        TfrmPropertyCryptoServDialog dialog;
        EXPECT_EQ(dialog.cbPKIType->currentIndex(), 0);
        EXPECT_EQ(dialog.edPassword->text(), QStringLiteral("секрет"));
        EXPECT_EQ(dialog.cbSessionIdentType->currentText(), QStringLiteral("SUBJECT"));
        EXPECT_EQ(dialog.edServerString->text(), QStringLiteral("10.0.0.1:1500"));
        dialog.cbPKIType->setCurrentIndex(2);
        dialog.cbSessionIdentType->setCurrentIndex(1);
        dialog.edPassword->setText(QStringLiteral("новый"));
        dialog.edAlias->setText(QStringLiteral("alias1"));
        dialog.done(QDialog::Accepted);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(params.GetPBNS(QStringLiteral("crsPKIType")), QStringLiteral("2"));
    EXPECT_EQ(params.GetPBNS(QStringLiteral("crsSessionIdentType")), QStringLiteral("ALIAS"));
    EXPECT_EQ(params.GetPBNS(QStringLiteral("crsSessionAlias")), QStringLiteral("alias1"));
    // The stored text must differ from the typed one and give it back through UnscrambleStr;
    // checking only one of the two would let a plain or a damaged value pass.
    EXPECT_NE(params.GetPBNS(QStringLiteral("crsCrSrvPassword")), QStringLiteral("новый"));
    EXPECT_EQ(UnscrambleStr(params.GetPBNS(QStringLiteral("crsCrSrvPassword"))), QStringLiteral("новый"));
    // A second dialog closes the circle by reading what the first one wrote.
    TfrmPropertyCryptoServDialog again;
    EXPECT_EQ(again.cbPKIType->currentIndex(), 2);
    EXPECT_EQ(again.edPassword->text(), QStringLiteral("новый"));
}

// "7" replaces the value 5, while "abc" and an empty field keep 5 and bring one message. The
// prefix and the period are taken over in all three cases, and Modified is set.
TEST(CounterDialog, TakesTheValueOnlyWhenItIsAWholeNumber)
{
    TCounterProps counter;
    counter.Caption = QStringLiteral("Поручения");
    counter.Value = 5;
    counter.counterID = QStringLiteral("ORDERS");
    const struct
    {
        const char* typed;
        int value;
        bool warned;
    } cases[] = {{"7", 7, false}, {"abc", 5, true}, {"", 5, true}};
    // Every pass builds its dialog from the same counter. The 5 expected after the pass that typed
    // 7 holds only if the dialog works on its own copy.
    for (const auto& c : cases) {
        RecordingMessageService messages;
        ScopedMessageService installed(messages);
        TfrmCounterProps dialog(counter);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры Поручения"));
        dialog.edPrefix->setText(QStringLiteral("П-"));
        dialog.edValue->setText(QString::fromLatin1(c.typed));
        dialog.cbPeriod->setCurrentIndex(2);
        dialog.accept();
        EXPECT_EQ(dialog.Counter().Value, c.value) << c.typed;
        EXPECT_EQ(dialog.Counter().Prefix, QStringLiteral("П-"));
        EXPECT_EQ(dialog.Counter().Period, cpQuarter);
        EXPECT_TRUE(dialog.Counter().Modified);
        EXPECT_EQ(messages.Texts(), c.warned ? QStringList{QStringLiteral("\"Текущее значение счетчика\" должно быть заполнено")}
                                             : QStringList{});
    }
}

class ChangeColorsTest : public SettingsDbTest
{
protected:
    QString Stored() const
    {
        // Two or more saved lines are expected back as one string with a space between them.
        return Column(QStringLiteral("select prop_data from user_props where user_id = %1 and prop_name = 'CUSTOMCOLORS'")
                          .arg(userId));
    }
    QTreeWidgetItem* Row(TChangeColorsForm& form, const QString& code)
    {
        // Column 3 of the tree holds the state's code; a state that is not listed gives nullptr.
        for (int i = 0; i < form.tlStates->topLevelItemCount(); ++i)
            if (form.tlStates->topLevelItem(i)->text(3) == code)
                return form.tlStates->topLevelItem(i);
        return nullptr;
    }
};

// Red is the low byte of the number and blue the high one: pure blue is 255 * 65536 = 16711680,
// pure green 255 * 256 = 65280. White counts as no colour and gives an empty string, and a text
// that is no number gives an invalid colour.
TEST(StateColours, NumbersAndLines)
{
    EXPECT_EQ(ColourNumber(QColor(255, 0, 0)), QStringLiteral("255"));
    EXPECT_EQ(ColourNumber(QColor(0, 0, 255)), QStringLiteral("16711680"));
    EXPECT_EQ(ColourNumber(Qt::white), QString());
    EXPECT_EQ(ColourOfNumber(QStringLiteral("65280")), QColor(0, 255, 0));
    EXPECT_FALSE(ColourOfNumber(QStringLiteral("зелёный")).isValid());
    EXPECT_FALSE(ColourOfNumber(QString()).isValid());
    // Shows the merge rules: EDIT has an empty new number and loses its line, SEND is replaced in
    // its place, OLDELAY is not among the states and stays untouched, and SIGN had no line and is
    // appended.
    const QStringList lines = ApplyStateColours(
        {QStringLiteral("EDIT=255"), QStringLiteral("SEND=65280"), QStringLiteral("OLDELAY=255")},
        {{QStringLiteral("EDIT"), QString(), QString()},
         {QStringLiteral("SEND"), QString(), QStringLiteral("16711680")},
         {QStringLiteral("SIGN"), QString(), QStringLiteral("32768")}});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SEND=16711680"), QStringLiteral("OLDELAY=255"),
                                  QStringLiteral("SIGN=32768")}));
}

TEST_F(ChangeColorsTest, WhiteRemovesTheStateAndTheFirstSaveInsertsTheNextUpdates)
{
    // The trimmed code is used both to build the lines and to find the row by its text, so padding
    // would break both. The test needs at least two states with filtered set, hence the ASSERT
    // below.
    const QString first = Scalar(QStringLiteral("select trim(doc_status) from doc_status where filtered <> 0 "
                                                "order by description limit 1")).toString();
    const QString second = Scalar(QStringLiteral("select trim(doc_status) from doc_status where filtered <> 0 "
                                                 "order by description offset 1 limit 1")).toString();
    ASSERT_FALSE(second.isEmpty());
    const QStringList lines{first + QStringLiteral("=255"), QStringLiteral("OLDELAY=255")};
    {
        TChangeColorsForm form(lines);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройка цветов"));
        EXPECT_EQ(form.tlStates->topLevelItemCount(),
                  Scalar(QStringLiteral("select count(*) from doc_status where filtered <> 0")).toInt());
        ASSERT_NE(Row(form, first), nullptr);
        EXPECT_EQ(Row(form, first)->background(0).color(), QColor(255, 0, 0));
        QColor offered;
        // Takes the place of the colour choice: it notes the colour offered as the start and
        // answers at once.
        form.ChooseColour = [&](const QColor& at) {
            offered = at;
            return std::optional<QColor>(Qt::white);
        };
        form.EditRow(Row(form, first));
        EXPECT_EQ(offered, QColor(255, 0, 0));
        form.ChooseColour = [&](const QColor& at) {
            offered = at;
            return std::optional<QColor>(QColor(0, 0, 255));
        };
        form.EditRow(Row(form, second));
        EXPECT_EQ(offered, TStatusColors::WindowColor()) << "a state without colour starts from the window colour";
        form.accept();
    }
    // The line of the first state is gone because white was chosen, the unknown OLDELAY is kept,
    // and the second state is appended after it.
    EXPECT_EQ(Stored(), QStringLiteral("OLDELAY=255 ") + second + QStringLiteral("=16711680"));

    // Starts from the lines just saved. After the second save the old lines must appear once only,
    // followed by the new one, so the save has to replace the stored value and not add to it.
    TChangeColorsForm again(QStringList{QStringLiteral("OLDELAY=255"), second + QStringLiteral("=16711680")});
    again.ChooseColour = [](const QColor&) { return std::optional<QColor>(QColor(0, 255, 0)); };
    again.EditRow(Row(again, first));
    again.accept();
    EXPECT_EQ(Stored(), QStringLiteral("OLDELAY=255 ") + second + QStringLiteral("=16711680 ") + first
                            + QStringLiteral("=65280"));
}

} // namespace

// Stopping needs a session; the columns show their captions whole.
TEST(CryptoSessionsWindow, StopWaitsForASessionAndTheCaptionsFit)
{
    FakeCryptoSessions sessions;
    TfrmCryptoSessions window(sessions);
    // Shown first so that the header is laid out before its captions are measured.
    window.show();
    EXPECT_FALSE(window.btStop->isEnabled());
    window.btInitClick();
    EXPECT_TRUE(window.btStop->isEnabled());
    EXPECT_EQ(CutColumnCaptions(window.lvSessions->header()), QStringList());
    window.lvSessions->topLevelItem(0)->setSelected(true);
    window.lvSessions->setCurrentItem(window.lvSessions->topLevelItem(0));
    // The only session is selected, so no question comes up and no message service has to be
    // installed. The list is empty again afterwards, which disables the button.
    window.btStopClick();
    EXPECT_FALSE(window.btStop->isEnabled());
}

TEST_F(ChangeColorsTest, TheStatesCaptionShowsItsHintOnALineOfItsOwn)
{
    // An empty list of lines is enough, since the rows come from doc_status and not from the saved
    // colours.
    TChangeColorsForm form(QStringList{});
    form.show();
    EXPECT_EQ(form.tlStates->headerItem()->text(0).split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Состояние документа"), QStringLiteral("Дважды щелкните, чтобы изменить цвет")}));
    EXPECT_EQ(CutColumnCaptions(form.tlStates->header()), QStringList());
}
