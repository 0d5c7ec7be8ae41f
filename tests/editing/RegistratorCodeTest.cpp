// The place of settlement named by code or by BIC: choosing from the full list,
// which edit stays editable, the place the typed values name, the check that
// only one of them is filled, and a read-only frame.
#include "EditingTestSupport.h"

#include "core/data/KVBClientDataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/SelectCode.h"
#include "editing/frames/RegistratorCode.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// Runs action; answer gets the selection dialog the action opens, which is
// cancelled afterwards unless answer closed it. True when a dialog was opened.
bool WithDialog_RegistratorCodeTest(const std::function<void()>& action, const std::function<void(Tfrm_SelectCode&)>& answer)
{
    // The dialog is modal, so the action does not return until it is closed. The timer fires
    // inside the dialog's own event loop and does its work there. An action that opens no dialog
    // and runs no event loop gives the timer no chance to fire, and the function returns false.
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before answer runs, because answer may process events and a further tick would
        // answer the same dialog twice.
        poll.stop();
        opened = true;
        answer(*dialog);
        // An answer that pressed OK has already hidden the dialog. One that left it open, also
        // after a failed assertion, needs the reject here, or the action would stay blocked.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    action();
    poll.stop();
    return opened;
}

const QString kCode_RegistratorCodeTest = QStringLiteral("reestr_cod");
const QString kBic = QStringLiteral("reestr_bic");

// Places 901 (a registrar without a BIC), 902 (a depository with both), 903
// (codes holding quotes) and 904 (no longer in use).
class RegistratorCodeTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The doubled quotes are SQL escapes: place 903 is stored with the code O'R903 and the BIC
        // B'IC903, which is what the typed values are compared with.
        Exec(QStringLiteral(
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(901, 'REG901', '', 'Регистратор', 'Y'), (902, 'DEP902', 'BICPLACE902', 'Депозитарий', 'Y'), "
            "(903, 'O''R903', 'B''IC903', 'Кавычки', 'Y'), (904, 'OLD904', 'BICOLD904', 'Прежний', 'N')"));
        // An in-memory dataset with one row holds the values the frame edits. Its strings take 12
        // characters, enough for the 11 of BICPLACE902; the date gets no size.
        row = std::make_unique<TKVBClientDataSet>();
        for (const auto& [name, type] : {std::pair{kCode_RegistratorCodeTest, ftString}, std::pair{kBic, ftString},
                                         std::pair{QStringLiteral("oper_date"), ftDate}}) {
            TFieldDef def;
            def.name = name;
            def.type = type;
            def.size = type == ftString ? 12 : 0;
            row->FieldDefs().push_back(def);
        }
        row->CreateDataSet();
        // Posted while still empty, so that Bind has a row to put into edit state.
        row->Append();
        row->Post();
        // Collects the ids the frame reports, in order, with 0 for no place. Tests clear the list
        // right before the step they watch.
        frame.OnChangeSettlPlace = [this](QObject* sender, qint64 id) {
            EXPECT_EQ(sender, &frame);
            told.push_back(id);
        };
    }

    // Posts both values before the dataset is handed over, so the frame starts from a finished
    // row. Calling it again with empty values resets a frame whose edits were disabled by an
    // earlier case.
    void Bind(const QString& code, const QString& bic)
    {
        row->Edit();
        row->FieldByName(kCode_RegistratorCodeTest).SetAsString(code);
        row->FieldByName(kBic).SetAsString(bic);
        row->Post();
        frame.show();
        frame.SetDataSet(row.get());
    }

    // Opens the full list and chooses the place.
    bool Choose(qint64 place)
    {
        return WithDialog_RegistratorCodeTest([&] { frame.btChoose->click(); },
                          [&](Tfrm_SelectCode& dialog) {
                              // The list shows the dictionary query of the frame's own edit, so
                              // moving that query's current row selects the place and OK takes it.
                              // If the place is missing, the assertion leaves just this lambda;
                              // the dialog is then cancelled and Choose still returns true, with
                              // the failure recorded.
                              ASSERT_TRUE(frame.edSettlPlace->DictionarySQL()->Locate(QStringLiteral("settl_place_id"),
                                                                                      QVariant(place)));
                              dialog.btnOk->click();
                          });
    }

    std::unique_ptr<TKVBClientDataSet> row;
    TFrameRegistratorCode frame;
    std::vector<qint64> told;
};

TEST_F(RegistratorCodeTest, APlaceChosenFromTheListFillsItsBicOrElseItsCode)
{
    const struct
    {
        qint64 place;
        const char* code;
        const char* bic;
        const char* name;
    } cases[] = {
        {902, "", "BICPLACE902", "Депозитарий"},
        {901, "REG901", "", "Регистратор"},
    };
    // The row starts with the other kind of value, which the choice replaces.
    Bind(QStringLiteral("STALE"), QString());
    // The second pass starts from what the first one left, so the replacement is seen in both
    // directions: STALE gives way to BICPLACE902, then BICPLACE902 gives way to REG901.
    for (const auto& c : cases) {
        told.clear();
        ASSERT_TRUE(Choose(c.place)) << c.place;
        EXPECT_EQ(row->FieldByName(kCode_RegistratorCodeTest).AsString(), QString::fromUtf8(c.code)) << c.place;
        EXPECT_EQ(row->FieldByName(kBic).AsString(), QString::fromUtf8(c.bic)) << c.place;
        EXPECT_EQ(frame.lbSettlName->text(), QString::fromUtf8(c.name)) << c.place;
        // The kind of value filled decides which edit stays enabled: place 902 has a BIC, so the
        // BIC edit is open and the code edit shut; 901 has none, so it is the reverse.
        const bool byBic = *c.bic != '\0';
        EXPECT_EQ(frame.edReestrBic->isEnabled(), byBic) << c.place;
        EXPECT_EQ(frame.edReestrCode->isEnabled(), !byBic) << c.place;
        EXPECT_EQ(frame.IsSelectedBic(), byBic) << c.place;
        EXPECT_EQ(frame.IsSelectedCode(), !byBic) << c.place;
        EXPECT_EQ(frame.SelectedSettlPlaceID(), c.place);
        // The frame may report more than once during a choice, so only the last id is compared.
        ASSERT_FALSE(told.empty()) << c.place;
        EXPECT_EQ(told.back(), c.place);
    }
}

TEST_F(RegistratorCodeTest, TheTypedValuesDecideTheEditsThePlaceAndTheCheck)
{
    const QString onlyOne = QStringLiteral("Должно быть заполнено только одно из полей "
                                           "\"Регистратор/депозитарий (место расчетов)\", \"BIC места расчетов\" @-1");
    // A place of 0 means that none was found, which is no error in itself: SyntaxCheck fails just
    // when both values are typed. In the last row the BIC is unknown, so the place falls back to
    // the code's 901.
    const struct
    {
        const char* code;
        const char* bic;
        bool codeEnabled;
        bool bicEnabled;
        qint64 place;
        bool passes;
    } cases[] = {
        {"", "", true, true, 0, true},
        {"REG901", "", true, false, 901, true},
        {"", "BICPLACE902", false, true, 902, true},
        // Quotes in a typed value are data, not statement text.
        {"O'R903", "", true, false, 903, true},
        {"", "B'IC903", false, true, 903, true},
        // Unknown, or a place no longer in use.
        {"", "NOSUCHBIC", false, true, 0, true},
        {"", "BICOLD904", false, true, 0, true},
        {"NOSUCH", "", true, false, 0, true},
        // Both typed: both stay editable, the BIC's place is named, the check fails.
        {"REG901", "BICPLACE902", true, true, 902, false},
        {"REG901", "NOSUCHBIC", true, true, 901, false},
    };
    for (const auto& c : cases) {
        const QString trace = QStringLiteral("%1/%2").arg(QString::fromUtf8(c.code), QString::fromUtf8(c.bic));
        // Starts an empty error list, without which the messages of the previous failing case
        // would be counted again.
        OrderSyntaxChecker().BeginChecking();
        Bind(QString(), QString());
        ASSERT_TRUE(frame.edReestrCode->isEnabled() && frame.edReestrBic->isEnabled());
        // Typed into both before either was left.
        frame.edReestrCode->Edit()->setText(QString::fromUtf8(c.code));
        frame.edReestrBic->Edit()->setText(QString::fromUtf8(c.bic));
        // Cleared after the typing, so the single expected id is the one RefreshEditState reports.
        told.clear();
        frame.RefreshEditState();
        EXPECT_EQ(frame.edReestrCode->isEnabled(), c.codeEnabled) << trace.toStdString();
        EXPECT_EQ(frame.edReestrBic->isEnabled(), c.bicEnabled) << trace.toStdString();
        EXPECT_EQ(frame.SelectedSettlPlaceID(), c.place) << trace.toStdString();
        EXPECT_EQ(told, std::vector<qint64>{c.place}) << trace.toStdString();
        EXPECT_EQ(frame.SyntaxCheck(), c.passes) << trace.toStdString();
        EXPECT_EQ(Reported(), c.passes ? QStringList() : QStringList{onlyOne}) << trace.toStdString();
        // The error points to one control, the code edit, even where the place was named by the
        // BIC.
        if (!c.passes) {
            ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
            const auto* info = dynamic_cast<TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
            ASSERT_NE(info, nullptr);
            ASSERT_EQ(info->ResponsibleControls().size(), 1);
            EXPECT_EQ(info->ResponsibleControls().front(), frame.edReestrCode);
        }
    }
}

TEST_F(RegistratorCodeTest, OnlyTheChooseButtonOpensTheFullList)
{
    Bind(QString(), QString());
    EXPECT_FALSE(frame.edReestrCode->Button()->isEnabled());
    EXPECT_FALSE(frame.edReestrBic->Button()->isEnabled());

    // With the frame read-only the click opens no dialog, so the helper returns false. Lifting the
    // state must bring the button back to work, which the choice of 901 shows.
    frame.SetFrameReadOnly(true);
    EXPECT_FALSE(WithDialog_RegistratorCodeTest([&] { frame.btChoose->click(); }, [](Tfrm_SelectCode&) {}));
    frame.SetFrameReadOnly(false);
    EXPECT_TRUE(Choose(901));
    EXPECT_EQ(row->FieldByName(kCode_RegistratorCodeTest).AsString(), QStringLiteral("REG901"));
}

} // namespace
