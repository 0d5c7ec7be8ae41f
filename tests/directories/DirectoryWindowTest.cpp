// The directory window on the program's database: set-up by type, the rights,
// adding, editing and deleting into the batch, closing, the parent filter,
// nested windows, the dependent directory, the layout and the import.
#include "directories/window/DirectoryForm.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/items/OwnerListDir.h"
#include "directories/window/DirectoryConfig.h"
#include "directories/window/ShowDirectory.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltEdit.h"
#include "editing/controls/FltPanel.h"

#include "DirectoryWindowTestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The question put by Cancel when there are unsaved changes; closing with OK does not ask it.
const QString kQuestion = QStringLiteral("Элементы справочника были изменены. Сохранить изменения в справочнике?");

// The currency's name in the database; empty when there is no such row.
class DirectoryWindowRows : public DirectoryWindowTest
{
protected:
    QString CurrencyName(const QString& code)
    {
        return Scalar(QStringLiteral("select coalesce((select name from currencies where currency_code = '%1'), "
                                     "'<none>')")
                          .arg(code))
            .toString();
    }
    // Writes straight to the table, past any window. Call it before SetDirectoryType when the
    // window is expected to list the row. Neither argument is escaped.
    void AddCurrency(const QString& code, const QString& name)
    {
        Exec(QStringLiteral("insert into currencies (currency_code, name) values ('%1', '%2')").arg(code, name));
    }
    // ASSERT_TRUE leaves only this helper, not the calling test, so after a failed lookup the
    // caller goes on with whatever row is current.
    static void Locate(TfrmDirectory& form, const QString& code)
    {
        ASSERT_TRUE(form.DataSet()->Locate(QStringLiteral("currency_code"), code)) << code.toStdString();
    }
};

// Goes through an add, an edit of the added row and a delete in one window. The table is read
// before OK, when it must be untouched, and after it, when all three changes must have arrived
// together.
TEST_F(DirectoryWindowRows, ChangesGoToTheDatabaseOnlyWhenTheWindowClosesWithOk)
{
    GrantEditing();
    UseScriptedEditor(dtCurrencies);
    AddCurrency(QStringLiteral("ZZD"), QStringLiteral("Удаляемая"));
    TfrmDirectory form;
    form.SetDirectoryType(dtCurrencies);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Валюты"));
    EXPECT_FALSE(form.ReadOnly());
    EXPECT_EQ(form.ShownFields(), (QStringList{QStringLiteral("currency_code"), QStringLiteral("central_bank_code"),
                                               QStringLiteral("name")}));
    EXPECT_EQ(form.DataSet()->FieldByName(QStringLiteral("currency_code")).DisplayLabel(),
              QStringLiteral("Код валюты"));

    // The script runs inside the click of btAdd or btEdit, so it has to be set before the click
    // and exchanged before the next one. The state it sees tells an appended row (dsInsert) from
    // an opened one (dsEdit).
    TScriptedItemEditor::script = [](TDataSet& row) {
        EXPECT_EQ(row.State(), dsInsert);
        row.FieldByName(QStringLiteral("currency_code")).SetAsString(QStringLiteral("ZZQ"));
        row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Новая"));
        return true;
    };
    form.btAdd->click();
    TScriptedItemEditor::script = [](TDataSet& row) {
        EXPECT_EQ(row.State(), dsEdit);
        row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Исправленная"));
        return true;
    };
    // ZZQ exists only in the window's data set so far; finding and editing it shows that a row can
    // be changed again before it was ever written.
    Locate(form, QStringLiteral("ZZQ"));
    form.btEdit->click();
    Locate(form, QStringLiteral("ZZD"));
    // The answer is prepared first because the confirmation appears during the click on btDel.
    messages.Answer(IDYES);
    form.btDel->click();
    EXPECT_TRUE(form.Modified());
    // Nothing is written while the window is open.
    EXPECT_EQ(CurrencyName(QStringLiteral("ZZQ")), QStringLiteral("<none>"));
    EXPECT_EQ(CurrencyName(QStringLiteral("ZZD")), QStringLiteral("Удаляемая"));

    form.btOk->click();
    // The add and the edit of ZZQ end in one stored row with the later name: "Новая" was replaced
    // by "Исправленная" before anything was written.
    EXPECT_EQ(CurrencyName(QStringLiteral("ZZQ")), QStringLiteral("Исправленная"));
    EXPECT_EQ(CurrencyName(QStringLiteral("ZZD")), QStringLiteral("<none>"));
    // The delete confirmation is the only text, so OK saved without asking.
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Вы уверены, что хотите удалить элемент справочника?")});
    // One opening for the add and one for the edit; deleting does not open the editor.
    EXPECT_EQ(TScriptedItemEditor::shown, 2);
}

// A window may be read-only for lack of the right, for lack of a row editor, or because of its
// type. In each case the three buttons must answer with the same refusal and change nothing.
TEST_F(DirectoryWindowRows, AReadOnlyWindowRefusesAddEditAndDelete)
{
    const struct
    {
        const char* name;
        // The case without the right has to come first: GrantEditing is called inside the loop and
        // is not taken back, so later cases would already have the right.
        bool granted;
        TDirectoryType type;
        bool scripted;
        const char* caption;
    } cases[] = {
        {"no right to edit", false, dtCurrencies, true, "Валюты [Только просмотр]"},
        {"no editor of the rows yet", true, dtCountries, false, "Страны [Только просмотр]"},
        {"texts that are only viewed", true, dtTrztAgreement, true, "Тексты генеральных соглашений [Только просмотр]"},
    };
    AddCurrency(QStringLiteral("ZZD"), QStringLiteral("Строка"));
    for (const auto& c : cases) {
        if (c.granted)
            GrantEditing();
        if (c.scripted)
            UseScriptedEditor(c.type);
        else
            UseNoEditor(c.type);
        // Would rename the row if an editor were opened after all; the count of zero at the end
        // shows that it never was.
        TScriptedItemEditor::script = [](TDataSet& row) {
            row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Изменено"));
            return true;
        };
        // Texts pile up over the cases, so the number so far is kept and only what follows it is
        // compared. Each case must add exactly three refusals, one for each button.
        const QStringList before = Texts();
        TfrmDirectory form;
        form.SetDirectoryType(c.type);
        EXPECT_TRUE(form.ReadOnly()) << c.name;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption)) << c.name;
        const int rows = form.DataSet()->RecordCount();
        form.btAdd->click();
        form.btEdit->click();
        form.btDel->click();
        EXPECT_EQ(Texts().mid(before.size()), QStringList(3, sDirectoryNoRights)) << c.name;
        EXPECT_EQ(form.DataSet()->RecordCount(), rows) << c.name;
        EXPECT_FALSE(form.Modified()) << c.name;
        form.btOk->click();
    }
    EXPECT_EQ(TScriptedItemEditor::shown, 0);
    EXPECT_EQ(CurrencyName(QStringLiteral("ZZD")), QStringLiteral("Строка"));
}

// The script fills in the row and then returns false. For an added row this must remove the row;
// for an edited one it must bring back the old values, the key included.
TEST_F(DirectoryWindowRows, CancellingTheEditorTakesItsChangeBack)
{
    GrantEditing();
    UseScriptedEditor(dtCurrencies);
    AddCurrency(QStringLiteral("ZZA"), QStringLiteral("Старое"));
    TfrmDirectory form;
    form.SetDirectoryType(dtCurrencies);
    TScriptedItemEditor::script = [](TDataSet& row) {
        row.FieldByName(QStringLiteral("currency_code")).SetAsString(QStringLiteral("ZZB"));
        row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Новое"));
        return false;
    };
    const int rows = form.DataSet()->RecordCount();
    form.btAdd->click();
    EXPECT_EQ(form.DataSet()->RecordCount(), rows) << "the appended row is gone";
    EXPECT_FALSE(form.DataSet()->Locate(QStringLiteral("currency_code"), QStringLiteral("ZZB")));
    Locate(form, QStringLiteral("ZZA"));
    // The script changes the code of ZZA to ZZB before refusing, so the checks below would also
    // notice a key that was not restored.
    form.btEdit->click();
    // Back in dsBrowse means the edit was ended, not left open with its values merely hidden.
    EXPECT_EQ(form.DataSet()->State(), dsBrowse);
    EXPECT_EQ(form.DataSet()->FieldByName(QStringLiteral("currency_code")).AsString(), QStringLiteral("ZZA"));
    EXPECT_EQ(form.DataSet()->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Старое"));
    // Refused edits must not mark the window as changed, since that mark is what would make Cancel
    // ask its question.
    EXPECT_FALSE(form.Modified());
    form.btCancel->click();
    EXPECT_TRUE(Texts().isEmpty()) << "nothing to save, nothing asked";
    EXPECT_EQ(TScriptedItemEditor::shown, 2);
}

// Each pass adds ZZN and edits ZZA, then cancels. With IDNO the table keeps "Старое" and has no
// ZZN; with IDYES it holds "Новое" and "Новая", as if OK had been clicked.
TEST_F(DirectoryWindowRows, ClosingWithCancelAfterChangesAsksOnce)
{
    GrantEditing();
    UseScriptedEditor(dtCurrencies);
    AddCurrency(QStringLiteral("ZZA"), QStringLiteral("Старое"));
    const struct
    {
        // The order matters: IDNO leaves the table as it was, so the second pass starts from the
        // same rows. After IDYES the code ZZN would already be taken.
        int answer;
        const char* added;
        const char* edited;
    } cases[] = {{IDNO, "<none>", "Старое"}, {IDYES, "Новая", "Новое"}};
    for (const auto& c : cases) {
        const qsizetype before = Texts().size();
        TfrmDirectory form;
        form.SetDirectoryType(dtCurrencies);
        TScriptedItemEditor::script = [](TDataSet& row) {
            row.FieldByName(QStringLiteral("currency_code")).SetAsString(QStringLiteral("ZZN"));
            row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Новая"));
            return true;
        };
        form.btAdd->click();
        TScriptedItemEditor::script = [](TDataSet& row) {
            row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Новое"));
            return true;
        };
        // The row just added may be the current one, so ZZA is looked up before editing; otherwise
        // the edit could land on ZZN.
        Locate(form, QStringLiteral("ZZA"));
        form.btEdit->click();
        messages.Answer(c.answer);
        form.btCancel->click();
        // One question covers both changes, however many rows were touched.
        EXPECT_EQ(Texts().mid(before), QStringList{kQuestion}) << c.answer;
        EXPECT_EQ(CurrencyName(QStringLiteral("ZZN")), QString::fromUtf8(c.added)) << c.answer;
        EXPECT_EQ(CurrencyName(QStringLiteral("ZZA")), QString::fromUtf8(c.edited)) << c.answer;
    }
}

// In every case exactly one of warning and title is set: a type without a directory must give the
// warning and no dialog, a plug-in type its window and no warning.
TEST_F(DirectoryWindowTest, UnknownTypesShowNoWindowAndPluginTypesOpenTheirs)
{
    GrantEditing();
    const struct
    {
        TDirectoryType type;
        const char* warning;
        const char* title;
    } cases[] = {
        {dtNone, "Неизвестный справочник", nullptr},
        {dtXSDTemplates, "Неизвестный справочник", nullptr},
        {dtEntrustors, nullptr, "Филиалы и доверители"},
        {dtTranzitContragents, nullptr, "Участники транзита"},
    };
    QStringList shown;
    // Notes the title and closes by returning Rejected. It uses nothing beyond QDialog, so it
    // would also record a dialog that is not the directory window.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        shown << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    for (const auto& c : cases) {
        // Messages and titles collect over the whole loop; these two counts mark where the present
        // case begins.
        const qsizetype before = Texts().size();
        const qsizetype windows = shown.size();
        ShowDirectory(c.type);
        EXPECT_EQ(Texts().mid(before), c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList()) << c.type;
        EXPECT_EQ(shown.mid(windows), c.title ? QStringList{QString::fromUtf8(c.title)} : QStringList()) << c.type;
    }
}

// Provides four accounts of two persons. The doubled apostrophe in the insert stores the person as
// O'B, a key that must be quoted correctly in a filter.
class DirectoryAccountsTest : public DirectoryWindowTest
{
protected:
    void SetUp() override
    {
        DirectoryWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into accounts (account_code, person_code) values ('AC1', 'O''B'), "
                            "('AC2', 'O''B'), ('AC3', 'P2'), ('AC2X', 'P2')"));
    }
};

// Fields and values are split at the semicolon and paired by position: "PERSON_CODE;ACCOUNT_CODE"
// with "O'B;AC2" becomes two conditions joined by "and", with the apostrophe doubled inside the
// literal.
TEST_F(DirectoryAccountsTest, AParentKeyOfTwoFieldsFiltersOnBoth)
{
    const struct
    {
        const char* values;
        // With vtInteger the 12 stands without quotes, yet AC2 is still written as a text literal,
        // so one call can mix a numeric key with a textual one.
        TValType type;
        const char* filter;
        QStringList accounts;
    } cases[] = {
        {"O'B;AC2", vtString, "(PERSON_CODE='O''B') and (ACCOUNT_CODE='AC2')", {QStringLiteral("AC2")}},
        {"P2;AC2X", vtString, "(PERSON_CODE='P2') and (ACCOUNT_CODE='AC2X')", {QStringLiteral("AC2X")}},
        // The apostrophe of a value cannot open the filter to other rows.
        {"P2;AC3') or (ACCOUNT_CODE<>'", vtString, "(PERSON_CODE='P2') and (ACCOUNT_CODE='AC3'') or (ACCOUNT_CODE<>''')",
         {}},
        {"12;AC2", vtInteger, "(PERSON_CODE=12) and (ACCOUNT_CODE='AC2')", {}},
    };
    for (const auto& c : cases) {
        // Both are filled while the window is open and compared after ShowDirectory has returned.
        QString filter;
        QStringList accounts;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmDirectory&>(dialog);
            filter = form.DataSet()->Filter();
            EXPECT_TRUE(form.DataSet()->Filtered());
            EXPECT_EQ(form.ParentField(), QStringLiteral("PERSON_CODE;ACCOUNT_CODE"));
            // Next() steps through the rows the filter lets pass, so the list shows what a user
            // would see and not just how the filter is worded.
            for (form.DataSet()->First(); !form.DataSet()->Eof(); form.DataSet()->Next())
                accounts << form.DataSet()->FieldByName(QStringLiteral("account_code")).AsString();
            form.btCancel->click();
            return form.result();
        });
        ShowDirectory(dtAccounts, QStringLiteral("PERSON_CODE;ACCOUNT_CODE"), QString::fromUtf8(c.values), c.type);
        EXPECT_EQ(filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(accounts, c.accounts) << c.values;
    }
}

// The runner's function is entered twice: for the currencies it opens the countries itself, so the
// second call runs inside the first and both windows are open when the inner one is measured.
TEST_F(DirectoryWindowTest, ANestedWindowReentersTheLockAndOpensOffsetFromItsOpener)
{
    QRect outer;
    QRect inner;
    // A count cannot be -1, so the check below also fails if the inner window never opened.
    int locksInside = -1;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmDirectory&>(dialog);
        if (form.DirectoryType() == dtCurrencies) {
            // The opener is moved to a known place before its frame is read, since the position of
            // the nested window is worked out from that frame.
            form.move(200, 150);
            outer = form.frameGeometry();
            ShowDirectory(dtCountries);
        } else {
            inner = form.frameGeometry();
            locksInside = Scalar(QStringLiteral("select count(*) from locks")).toInt();
        }
        form.btCancel->click();
        return form.result();
    });
    ShowDirectory(dtCurrencies);
    // A QRect nobody has filled is invalid, so this stops the test if the inner branch did not
    // run.
    ASSERT_TRUE(inner.isValid());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected place comes from the same function for the given frame, screen and size; the
    // next check makes sure that it is really offset and not on top of the opener.
    EXPECT_EQ(inner.topLeft(), NestedWindowPosition(outer, screen, inner.size()));
    EXPECT_NE(inner.topLeft(), outer.topLeft());
    EXPECT_EQ(locksInside, 1) << "the nested window holds the same lock";
    // Both windows have closed by now, so the single lock they shared must be gone.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0);
}

// The currencies show three columns. Three stored widths are taken over, while two or four are
// ignored as a whole; the stored position and size apply in all three cases.
TEST_F(DirectoryWindowTest, StoredColumnWidthsApplyOnlyToAsManyColumns)
{
    const struct
    {
        std::vector<int> stored;
        bool applied;
    } cases[] = {{{111, 122, 133}, true}, {{111, 122}, false}, {{111, 122, 133, 144}, false}};
    for (const auto& c : cases) {
        WriteDirectoryLayout(dtCurrencies, QRect(30, 40, 700, 450), c.stored);
        std::vector<int> shown;
        std::vector<int> atClose;
        QRect bounds;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmDirectory&>(dialog);
            shown = form.ColumnWidths();
            bounds = form.geometry();
            form.btCancel->click();
            // Read after the click, because these are the widths that the layout read back at the
            // end has to match.
            atClose = form.ColumnWidths();
            return form.result();
        });
        ShowDirectory(dtCurrencies);
        EXPECT_EQ(bounds, QRect(30, 40, 700, 450));
        ASSERT_EQ(shown.size(), 3u);
        // Compares two booleans, so the check works both ways: widths that should be ignored must
        // not appear in the grid either.
        EXPECT_EQ(shown == std::vector<int>({111, 122, 133}), c.applied) << c.stored.size();
        // What the window closed with is kept for the next time.
        EXPECT_EQ(ReadDirectoryLayout(dtCurrencies).widths, atClose);
    }
}

// The list holds fields and values in turn. The boxes follow the columns currency_code,
// central_bank_code and name, so "Бета" belongs in the third and the first two stay empty.
TEST_F(DirectoryWindowTest, GridFilterValuesFillTheBoxesOfTheirColumns)
{
    QStringList boxes;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmDirectory&>(dialog);
        for (const TFltEdit* edit : form.FltPanel->Edits())
            boxes << edit->text();
        form.btCancel->click();
        return form.result();
    });
    // A pair whose field no column shows is passed over.
    ShowDirectoryEx(dtCurrencies, QVariant(),
                    {QStringLiteral("nosuchfield"), QStringLiteral("x"), QStringLiteral("name"), QStringLiteral("Бета")},
                    vtString, QString(), QString());
    EXPECT_EQ(boxes, (QStringList{QString(), QString(), QStringLiteral("Бета")}));
    // The unknown field must be dropped silently, without a message to the user.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('/').toStdString();
}

// An arrow key leaves a box only when the cursor is already at that end of the text and Shift is
// not held; at the outer end of the row of boxes the focus stays where it is.
TEST_F(DirectoryWindowTest, ArrowKeysAtTheEndsOfAFilterBoxMoveToItsNeighbour)
{
    TfrmDirectory form;
    form.SetDirectoryType(dtCurrencies);
    // The window is built by hand here and not through ShowDirectory, so the filter boxes are
    // bound explicitly before they are used.
    form.BindFilterPanel();
    form.show();
    // hasFocus() is true only in the active window, so the form has to be shown and activated
    // before the focus can be followed.
    QApplication::setActiveWindow(&form);
    const auto& edits = form.FltPanel->Edits();
    ASSERT_EQ(edits.size(), 3u);
    // sendEvent delivers the key directly and returns when it has been handled, so the event may
    // live on the stack and the focus can be checked at once.
    const auto press = [](QWidget* edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(edit, &event);
    };
    // Gives the index of the box that has the focus, or -1 when none has it.
    const auto focused = [&]() -> int {
        for (size_t i = 0; i < edits.size(); ++i)
            if (edits[i]->hasFocus())
                return int(i);
        return -1;
    };
    edits[0]->setFocus();
    edits[0]->setText(QStringLiteral("ab"));
    // The cursor stands between "a" and "b". The first Right takes it to position 2, the end of
    // the text, so in the next press it is Shift alone that keeps the focus here.
    edits[0]->setCursorPosition(1);
    press(edits[0], Qt::Key_Right);
    EXPECT_EQ(focused(), 0) << "inside the text the key moves the cursor";
    press(edits[0], Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(focused(), 0) << "with Shift it selects";
    edits[0]->deselect();
    // Puts the cursor at the end with nothing selected, the state in which a plain Right moves on
    // to the next box.
    edits[0]->setCursorPosition(2);
    press(edits[0], Qt::Key_Right);
    EXPECT_EQ(focused(), 1);
    // The second box is empty, so its cursor is at the start and at the end at once, and Left goes
    // straight back.
    press(edits[1], Qt::Key_Left);
    EXPECT_EQ(focused(), 0);
    edits[0]->setCursorPosition(0);
    press(edits[0], Qt::Key_Left);
    EXPECT_EQ(focused(), 0) << "there is no box before the first";
    form.btCancel->click();
}

class DirectoryDeponentsTest : public DirectoryWindowTest
{
protected:
    // Doubles apostrophes for the SQL literal, so D'1 is sent as 'D''1' and stored as D'1. The
    // replacement works on a copy because QString::replace changes the string in place.
    void AddDeponent(const QString& code)
    {
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('%1', '%1', 'Y')")
                 .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
};

// The first click comes without the dictionary right and must give the refusal and no request.
// After the grant, the same click must ask for the accounts of the current row's person.
TEST_F(DirectoryDeponentsTest, TheDependentDirectoryNeedsTheRightAndOpensTheRowsAccounts)
{
    GrantEditing();
    AddDeponent(QStringLiteral("D'1"));
    std::vector<TShowDirectoryRequest> opened;
    // The hook notes the request instead of opening a second window, so its type and parent key
    // can be checked directly.
    const TShowDirectoryHook previous =
        SetShowDirectoryHook([&](const TShowDirectoryRequest& request) { opened.push_back(request); });
    TfrmDirectory form;
    form.SetDirectoryType(dtDeponents);
    // The form is never shown, so isVisible() would be false for every button; isVisibleTo tells
    // whether the button would appear along with the form.
    EXPECT_TRUE(form.btDependedDir->isVisibleTo(&form));
    ASSERT_TRUE(form.DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("D'1")));
    form.btDependedDir->click();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("У вас нет полномочий для просмотра зависимого справочника.")});
    EXPECT_TRUE(opened.empty());
    // The right is granted while the window is already open, so it has to be looked up at the
    // click and not once when the type is set.
    GrantDictionary(QStringLiteral("Deponents"));
    form.btDependedDir->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].type, dtAccounts);
    EXPECT_EQ(opened[0].parentField, QStringLiteral("PERSON_CODE"));
    // The key is handed on as plain text with one apostrophe; quoting is left to whoever builds a
    // filter from it.
    EXPECT_EQ(opened[0].parentValue, QStringLiteral("D'1"));
    SetShowDirectoryHook(previous);
}

// The import's note, then its file: the owners are shown again from a new
// plug-in, with the clients imported.
TEST_F(DirectoryWindowTest, TheImportNotesItsFileAndShowsTheOwnersAgain)
{
    GrantEditing();
    TfrmDirectory form;
    form.SetDirectoryType(dtOwnerList);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Реквизиты клиентов / владельцев ценных бумаг"));
    EXPECT_TRUE(form.tbImport->isVisibleTo(&form));
    EXPECT_TRUE(form.tbExportXlsx->isVisibleTo(&form));
    EXPECT_FALSE(form.tbExportXML->isVisibleTo(&form));
    ASSERT_NE(form.Reminder(), nullptr);
    // Makes sure RQ1 is not there beforehand, so finding it at the end can only be the work of the
    // import.
    EXPECT_FALSE(form.DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("RQ1")));
    // The path that the scripted open dialog returns; it must be set before the click, because the
    // import asks for its file while the click is being handled.
    files.opened = {QStringLiteral(ZELT_FIXTURES_DIR "/client_requisites/clients.cds")};
    form.btImport->click();
    // Exactly two texts are needed before at(0) and at(1) may be read: the note asking for the
    // file and the report that the import has finished.
    ASSERT_EQ(Texts().size(), 2);
    EXPECT_EQ(Texts().at(0), QStringLiteral("Укажите файл реквизитов инвесторов (*.cds), сохраненный программой "
                                            "редактирования списка владельцев."));
    EXPECT_TRUE(Texts().at(1).startsWith(QStringLiteral("Импорт справочника реквизитов клиентов закончен")));
    ASSERT_NE(dynamic_cast<TOwnerListDir*>(form.Plugin()), nullptr);
    // The import replaces the plug-in, so the data set is asked for again and must be the one the
    // present plug-in owns. A pointer kept from before the import should not be used here.
    EXPECT_EQ(form.DataSet(), form.Plugin()->GetDataSet());
    EXPECT_TRUE(form.DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("RQ1")));
    form.btCancel->click();
}

} // namespace
