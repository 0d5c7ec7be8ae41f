/*
 * Drives code edits as a user would, against a small directory in the database: typing, pasting,
 * arrow keys, the button, the selection dialog and leaving the edit. A lookup opens the edit's
 * statement once and then searches the open rows; the result shows in Found(), the name edit and
 * the circumstance passed to OnCodeChange. For a bound edit the chosen code must reach the
 * dataset's row too. The dialog is modal, so tests that may open it go through WithDialog(), which
 * answers it from a timer.
 */
#include "core/MsgDialogs.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CodeEditRules.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/SelectCode.h"

#include "EditingTestSupport.h"
#include "ProgramLogCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// Runs the action; when it opens the selection dialog, answer is called with
// the dialog, which is cancelled afterwards unless answer closed it. True when
// a dialog was opened.
bool WithDialog(const std::function<void()>& action, const std::function<void(Tfrm_SelectCode&)>& answer)
{
    // A modal dialog holds the action until it is closed, but its own event loop still runs
    // timers, and that is how the poll finds it. When no dialog opens, the action returns without
    // the poll finding one, and the result is false.
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The timer is stopped before answer runs, so that events processed inside answer cannot
        // call it a second time for the same dialog.
        poll.stop();
        opened = true;
        answer(*dialog);
        // A dialog accepted by answer is hidden by now. One still visible must be rejected, or the
        // action would never return.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    action();
    poll.stop();
    return opened;
}

// The code of the directory's current row.
QString CurrentCode(const TCodeEdit& edit)
{
    // The first column is taken as the code, so this suits statements that select the code first.
    // The edit must have a dataset kind, since DictionarySQL() is null without one.
    return edit.DictionarySQL()->Fields(0).AsString();
}

void LeaveEdit(TCodeEdit& edit)
{
    // The event is sent straight to the inner line edit, so the exit runs without a shown window
    // or another widget to take the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit.Edit(), &out);
}

// A small directory of the test's own, in the order the statement gives.
class CodeEditTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The order by ord differs from the order by code and by name, and ab12 stands before AB1.
        // This lets the tests tell an exact match from a match by prefix and a sorted directory
        // from an unsorted one.
        Exec(QStringLiteral("create temp table code_dir (ord integer, code varchar(12), name varchar(60));"
                            "insert into code_dir values (1, 'ZZ9', 'Зета'), (2, 'ab12', 'Малая'), "
                            "(3, 'AB1', 'Альфа'), (4, 'AB2', 'Бета')"));
    }

    // A code edit over the directory with its name edit.
    void Prepare(TCodeEdit& edit)
    {
        // The fields, the text for a miss and the name edit are set before the statement, so that
        // a lookup started by it finds them in place. The handler comes last, which keeps the
        // preparation out of changes.
        edit.SetFieldCode(QStringLiteral("code"));
        edit.SetFieldName(QStringLiteral("name"));
        edit.NameNotFoundStr = QStringLiteral("Не найден");
        edit.SetNameEdit(&name);
        edit.SetSQLText(kSql);
        edit.OnCodeChange = [this](QObject*, TChangeCircumstances c) { changes.push_back(c); };
    }

    const QString kSql = QStringLiteral("select code, name, ord from code_dir order by ord");
    // The edits are local to the tests with this page as parent. They are destroyed before the
    // fixture and leave the page by themselves, so it never tries to delete them.
    QWidget page;
    QLineEdit name;
    std::vector<TChangeCircumstances> changes;
};

TEST_F(CodeEditTest, AnEmptyTextFindsNothingAndOpensNothing)
{
    TCodeEdit edit(&page);
    Prepare(edit);
    name.setText(QStringLiteral("прежнее"));
    // For an empty text the old name is cleared and the directory is not even opened, so no query
    // is sent.
    edit.GetInfoWithoutDialog();
    EXPECT_FALSE(edit.Found());
    EXPECT_EQ(name.text(), QString());
    EXPECT_FALSE(edit.DictionarySQL()->Active());
}

TEST_F(CodeEditTest, TheLookupIsExactAndCaseSensitive)
{
    // Text handed over by GetInfoWithoutDialogByText() is searched as it stands: ab12 is found in
    // lower case, ab1 is not, and neither the trailing blank nor the beginning AB counts as a
    // match.
    TDBCodeEdit edit(&page);
    Prepare(edit);
    const struct
    {
        const char* text;
        bool found;
        const char* name;
    } cases[] = {
        {"AB1", true, "Альфа"},
        {"ab1", false, "Не найден"},
        {"AB1 ", false, "Не найден"},
        {"ab12", true, "Малая"},
        {"AB", false, "Не найден"},
    };
    for (const auto& c : cases) {
        edit.GetInfoWithoutDialogByText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Found(), c.found) << c.text;
        EXPECT_EQ(edit.NameStr(), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(name.text(), QString::fromUtf8(c.name)) << c.text;
        if (c.found) {
            EXPECT_EQ(CurrentCode(edit), QString::fromLatin1(c.text)) << "the directory stays on the found row";
        }
    }
}

TEST_F(CodeEditTest, TypedCodesAreUpperCaseAndLookedUpAsTheyChange)
{
    TCodeEdit edit(&page);
    Prepare(edit);
    // The limit comes from the column, varchar(12).
    EXPECT_EQ(edit.MaxLength(), 12);
    edit.Edit()->setFocus();
    // The keys are typed in lower case; the edit turns them into AB1, which equals a code of the
    // directory exactly, and the lookup follows the change without leaving the edit.
    QTest::keyClicks(edit.Edit(), QStringLiteral("ab1"));
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("AB1"));
    EXPECT_TRUE(edit.Found());
    EXPECT_EQ(name.text(), QStringLiteral("Альфа"));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), ccDueToFastFind);

    // The arrow keys step through the directory.
    QTest::keyClick(edit.Edit(), Qt::Key_Down);
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("AB2"));
    EXPECT_EQ(name.text(), QStringLiteral("Бета"));
    // Two steps up lead from AB2 over AB1 to ab12, in the order of ord. The row's code is put into
    // the edit in upper case although the directory has it in lower case.
    QTest::keyClick(edit.Edit(), Qt::Key_Up);
    QTest::keyClick(edit.Edit(), Qt::Key_Up);
    EXPECT_EQ(edit.CodeStr(), QStringLiteral("AB12")) << "the directory's code in the edit's case";
}

TEST_F(CodeEditTest, ABlankStatementIsNeverOpened)
{
    TCodeEdit edit(&page);
    Prepare(edit);
    // Blanks and line breaks count as no statement at all. The name is kept here, unlike for an
    // empty text, where it is cleared.
    edit.SetSQLText(QStringLiteral("  \r\n \n  "));
    name.setText(QStringLiteral("прежнее"));
    edit.SetText(QStringLiteral("AB1"));
    EXPECT_FALSE(edit.Found());
    EXPECT_EQ(name.text(), QStringLiteral("прежнее")) << "name and Found stay as they were";
    EXPECT_FALSE(edit.DictionarySQL()->Active());
    EXPECT_FALSE(WithDialog([&] { edit.Button()->click(); }, [](Tfrm_SelectCode&) {}));
}

TEST_F(CodeEditTest, AFailingStatementIsLoggedAndTheEditStaysSilent)
{
    // The log is captured and the message service replaced before the edit exists, so a message
    // shown at any later point would be noticed.
    ProgramLogCapture log;
    log.Start();
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
    TCodeEdit edit(&page);
    Prepare(edit);
    edit.SetSQLText(QStringLiteral("select code, name from no_such_directory"));
    edit.SetText(QStringLiteral("AB1"));
    EXPECT_FALSE(edit.Found());
    EXPECT_FALSE(edit.DictionarySQL()->Active());
    // The dialog does not open either, since there is no directory to show in it.
    EXPECT_FALSE(WithDialog([&] { edit.GetInfoWithDialog(); }, [](Tfrm_SelectCode&) {}));
    const QString text = log.Text();
    log.Stop();
    EXPECT_TRUE(text.contains(QStringLiteral("no_such_directory"))) << text.toStdString();
    EXPECT_TRUE(messages.Messages().empty());
    // The transaction the form has open goes on.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from code_dir")), QStringLiteral("4"));
}

TEST_F(CodeEditTest, TheDialogOpensOnTheFirstCodeThatBeginsWithTheTextInAnyCase)
{
    TCodeEdit edit(&page);
    Prepare(edit);
    edit.CaptionDialog = QStringLiteral("Справочник кодов");
    // AB1 is itself the third row, but the dialog looks for the first code that begins with the
    // text whatever the case, and that is ab12 in the second row. The exact lookup and the
    // position of the dialog thus differ for the same text.
    edit.SetText(QStringLiteral("AB1"));
    // Through the button of a shown edit: the dialog taking the focus is no exit from the edit.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QString shown;
    QString caption;
    EXPECT_TRUE(WithDialog([&] { edit.Button()->click(); },
                           [&](Tfrm_SelectCode& dialog) {
                               shown = CurrentCode(edit);
                               caption = dialog.windowTitle();
                               EXPECT_EQ(dialog.Grid->currentIndex().row(), 1);
                           }));
    EXPECT_EQ(shown, QStringLiteral("ab12"));
    EXPECT_EQ(caption, QStringLiteral("Справочник кодов"));
    // The answer leaves the dialog open, so WithDialog() rejects it. Although the directory stood
    // on ab12, the edit keeps its text.
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("AB1")) << "cancelled: nothing changes";
}

TEST_F(CodeEditTest, HeaderClicksSortAscendingThenDescendingAndTheChoiceIsTaken)
{
    TDBCodeEdit edit(&page);
    Prepare(edit);
    auto data = MakeDataSet({QStringLiteral("code")}, {{QStringLiteral("ZZ9")}});
    // The row is put into edit state beforehand, so that the choice can be written into it.
    data->Edit();
    edit.SetDataSource(data.get(), QStringLiteral("code"));
    // Binding brings a lookup of ZZ9 with it; what it told the handler is dropped, so that the
    // last entry belongs to the dialog.
    changes.clear();
    QStringList sqls;
    QStringList firsts;
    EXPECT_TRUE(WithDialog([&] { edit.GetInfoWithDialog(); },
                           [&](Tfrm_SelectCode& dialog) {
                               // The click takes the index of the column in the grid, so it is
                               // looked up by the field's name.
                               const int nameColumn = dialog.Grid->DataSetModel()->ColumnOfField(QStringLiteral("name"));
                               for (int click = 0; click < 2; ++click) {
                                   dialog.GridColumnClick(nameColumn);
                                   sqls << edit.SQLText();
                                   // The directory is moved to its first row before the code is
                                   // read, because the current row after sorting need not be the
                                   // first.
                                   edit.DictionarySQL()->First();
                                   firsts << CurrentCode(edit);
                               }
                               // The OK button takes the current row of the directory, so moving
                               // it with Locate() is the same as choosing a row in the grid.
                               edit.DictionarySQL()->Locate(QStringLiteral("code"), QStringLiteral("AB2"));
                               dialog.btnOk->click();
                           }));
    // Each sort cuts the old clause but keeps the blank before it and adds its own: two blanks
    // after the first click, three after the second.
    EXPECT_EQ(sqls, (QStringList{QStringLiteral("select code, name, ord from code_dir  order by 2"),
                                 QStringLiteral("select code, name, ord from code_dir   order by 2 desc")}));
    // The names sort as Альфа, Бета, Зета, Малая, so ascending begins with AB1 and descending with
    // ab12.
    EXPECT_EQ(firsts, (QStringList{QStringLiteral("AB1"), QStringLiteral("ab12")}));
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("AB2"));
    EXPECT_EQ(name.text(), QStringLiteral("Бета"));
    EXPECT_TRUE(edit.Found());
    EXPECT_EQ(data->FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("AB2"));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), ccAfterDialog);
    EXPECT_TRUE(edit.SQLText().endsWith(QLatin1String("order by 2 desc"))) << "the order stays with the edit";
}

// A handler of the choice finds the chosen code in the row already, as it
// does when the user leaves the edit: a page deciding from the row sees the new value.
TEST_F(CodeEditTest, AChoiceInTheDialogIsInTheRowWhenTheHandlersHearOfIt)
{
    TDBCodeEdit edit(&page);
    Prepare(edit);
    auto data = MakeDataSet({QStringLiteral("code")}, {{QStringLiteral("ZZ9")}});
    data->Edit();
    edit.SetDataSource(data.get(), QStringLiteral("code"));
    QStringList seen;
    edit.OnCodeChange = [&](QObject*, TChangeCircumstances c) {
        // Other circumstances are left out, since the promise concerns the finished choice and the
        // exit, not the changes in between.
        if (c == ccAfterDialog || c == ccOnExit)
            seen << data->FieldByName(QStringLiteral("code")).AsString();
    };
    EXPECT_TRUE(WithDialog([&] { edit.GetInfoWithDialog(); }, [&](Tfrm_SelectCode& dialog) {
        edit.DictionarySQL()->Locate(QStringLiteral("code"), QStringLiteral("AB2"));
        dialog.btnOk->click();
    }));
    LeaveEdit(edit);
    // One entry comes from the dialog and one from the exit. Had the handler been told before the
    // row was written, the first would be the old ZZ9.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("AB2"), QStringLiteral("AB2")}));
}

TEST_F(CodeEditTest, AMultipleChoiceJoinsTheCodes)
{
    TCodeEdit edit(&page);
    // The rows come from the statement itself, and Prepare() is not called: the choice has to work
    // without field names or a name edit.
    edit.SetSQLText(QStringLiteral("select * from (values ('A', 'а'), ('B', 'б'), ('C', 'в'), ('D', 'г')) as t(code, name)"));
    edit.SetMultiSelect(true);
    EXPECT_TRUE(WithDialog([&] { edit.GetInfoWithDialog(); },
                           [&](Tfrm_SelectCode& dialog) {
                               QItemSelectionModel* selection = dialog.Grid->selectionModel();
                               // The Select flag adds to what is selected instead of replacing it,
                               // so three rows are held at the end. D is left out to show that
                               // unselected rows do not get in.
                               for (int row : {0, 1, 2})
                                   selection->select(dialog.Grid->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
                               dialog.accept();
                           }));
    // The edit shows the codes joined by a comma and a blank, while MultiValues() gives them
    // singly.
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("A, B, C"));
    EXPECT_EQ(edit.MultiValues(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(CodeEditTest, AFailingExitHandlerIsSwallowedAndThePreviousNameShown)
{
    TDBCodeEdit edit(&page);
    Prepare(edit);
    auto data = MakeDataSet({QStringLiteral("code")}, {{QStringLiteral("AB1")}});
    edit.SetDataSource(data.get(), QStringLiteral("code"));
    EXPECT_EQ(name.text(), QStringLiteral("Альфа"));
    // The name is overwritten by hand so that it differs from what a lookup of AB1 gives. Only
    // then can the test tell the previous name from a newly found one.
    name.setText(QStringLiteral("прежнее"));
    int exits = 0;
    QObject::connect(&edit, &TCodeEdit::CodeExit, [&] { ++exits; });
    // The handler throws on the exit alone. The exception must not leave the edit: the name shown
    // before comes back, and CodeExit is still emitted once.
    edit.OnCodeChange = [](QObject*, TChangeCircumstances c) {
        if (c == ccOnExit)
            throw Exception(QStringLiteral("отказ"));
    };
    LeaveEdit(edit);
    EXPECT_EQ(name.text(), QStringLiteral("прежнее"));
    EXPECT_EQ(exits, 1) << "the exit goes on";
}

TEST_F(CodeEditTest, RefreshingTheDirectorySeesNewRowsAndTellsTheHandler)
{
    TCodeEdit edit(&page);
    Prepare(edit);
    edit.SetText(QStringLiteral("NEW1"));
    EXPECT_FALSE(edit.Found());
    // SetText() has already opened the directory, so the new row is missing from the open rows
    // until they are read again.
    Exec(QStringLiteral("insert into code_dir values (5, 'NEW1', 'Новый')"));
    edit.GetInfoWithoutDialog();
    EXPECT_FALSE(edit.Found()) << "typing sends no query once the directory is open";
    // Emptied so that the comparison below sees what the refresh reports and nothing earlier:
    // exactly one call.
    changes.clear();
    edit.RefreshDictionary();
    EXPECT_TRUE(edit.Found());
    EXPECT_EQ(name.text(), QStringLiteral("Новый"));
    EXPECT_EQ(changes, std::vector<TChangeCircumstances>{ccOnAfterRefreshDictionary});

    // A new statement closes the directory and looks the text up again.
    edit.SetSQLText(QStringLiteral("select code, name from code_dir where ord < 5"));
    // The text is still NEW1, whose ord of 5 the new condition leaves out.
    EXPECT_FALSE(edit.Found());
}

TEST_F(CodeEditTest, TheFirstRowIsWrittenIntoTheField)
{
    TDBCodeEdit edit(&page);
    Prepare(edit);
    auto data = MakeDataSet({QStringLiteral("code")}, {{QString()}});
    edit.SetDataSource(data.get(), QStringLiteral("code"));
    data->Edit();
    // The first row is the one the statement gives first, ZZ9 with ord 1, and not the lowest code.
    // It goes into the field, the edit and the name together.
    edit.SubstFirst();
    EXPECT_EQ(data->FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("ZZ9"));
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("ZZ9"));
    EXPECT_EQ(name.text(), QStringLiteral("Зета"));
    EXPECT_TRUE(edit.Found());

    // A read-only edit writes nothing.
    data->FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("AB1"));
    // The field holds AB1 by now, so a write by SubstFirst() would show as ZZ9.
    edit.SetReadOnly(true);
    edit.SubstFirst();
    EXPECT_EQ(data->FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("AB1"));
}

TEST_F(CodeEditTest, PastedTextLosesItsControlCharacters)
{
    TDBCodeEdit edit(&page);
    Prepare(edit);
    auto data = MakeDataSet({QStringLiteral("code")}, {{QString()}});
    edit.SetDataSource(data.get(), QStringLiteral("code"));
    // The tab and the line end are what a cell copied from a table often brings. They are removed
    // and the rest is put in upper case before the lookup, or AB1 would not be found.
    QApplication::clipboard()->setText(QStringLiteral("\tab1\r\n"));
    QTest::keySequence(edit.Edit(), QKeySequence::Paste);
    EXPECT_EQ(edit.Edit()->text(), QStringLiteral("AB1"));
    EXPECT_TRUE(edit.Found());
}

TEST_F(CodeEditTest, TheButtonOpensTheDialogOnlyWhereTheValueMayChange)
{
    TCodeEdit free(&page);
    Prepare(free);
    EXPECT_TRUE(WithDialog([&] { free.Button()->click(); }, [](Tfrm_SelectCode&) {}));
    free.SetTableReadOnly(true);
    EXPECT_TRUE(free.TableReadOnly());
    EXPECT_TRUE(free.Button()->isHidden());
    // In Qt, click() also works on a hidden button, so hiding it is not enough: the edit itself
    // must refuse to open the dialog.
    EXPECT_FALSE(WithDialog([&] { free.Button()->click(); }, [](Tfrm_SelectCode&) {}));

    // The bound edit needs a dataset that can be edited.
    TDBCodeEdit bound(&page);
    Prepare(bound);
    auto data = MakeDataSet({QStringLiteral("code")}, {{QString()}});
    EXPECT_FALSE(WithDialog([&] { bound.Button()->click(); }, [](Tfrm_SelectCode&) {})) << "no dataset";
    bound.SetDataSource(data.get(), QStringLiteral("code"));
    data->SetReadOnly(true);
    EXPECT_FALSE(WithDialog([&] { bound.Button()->click(); }, [](Tfrm_SelectCode&) {})) << "read-only dataset";
    data->SetReadOnly(false);
    EXPECT_TRUE(WithDialog([&] { bound.Button()->click(); }, [](Tfrm_SelectCode&) {}));
    // The permitted click puts the dataset into edit state, although the dialog was cancelled and
    // nothing was chosen.
    EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(CodeEditTest, TheProxyWantsADatasetKind)
{
    TQueryProxy proxy;
    // Caught by hand because the text of the message is compared as well; without an exception the
    // test fails through ADD_FAILURE().
    try {
        proxy.DataSet();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Must define DatasetType"));
    }
    // An edit without a kind does nothing at all.
    TCodeEdit edit(&page);
    Prepare(edit);
    // The kind is taken away after the preparation, so the statement and the names are there and
    // the missing kind alone stops the lookup and the dialog.
    edit.SetDataSetType(cedtUndefined);
    edit.SetText(QStringLiteral("AB1"));
    EXPECT_FALSE(edit.Found());
    EXPECT_EQ(edit.DictionarySQL(), nullptr);
    EXPECT_FALSE(WithDialog([&] { edit.GetInfoWithDialog(); }, [](Tfrm_SelectCode&) {}));
}

// The securities of settlement place 5 (at the depository DEP5); place 7 has none.
class SecurityCodeEditTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // SEC5 is tied to place 5 through an issue code in use at DEP5. SECX has no issue code,
        // and DEP7 of place 7 holds none, so the general statement is the one that can find SECX.
        Exec(QStringLiteral(
            "insert into securities (security_c, short_name, dc, isactive, sec_type_07) values "
            "('SEC5', 'Бумага места', 'KVB', 'Y', '8'), ('SECX', 'Другая', 'SLF', 'Y', '07');"
            "insert into issue_codes (security_code, person_code, in_use) values ('SEC5', 'DEP5', 'Y');"
            "insert into settl_places (settl_place_id, dep_code) values (5, 'DEP5'), (7, 'DEP7')"));
    }
};

TEST_F(SecurityCodeEditTest, ThePlacesSecuritiesOrEveryOne)
{
    QWidget page;
    TDBCodeEdit edit(&page);
    InitSecurityCodeEdit(edit, false, QString(), 5);
    EXPECT_EQ(edit.CaptionDialog, QStringLiteral("Ценные бумаги"));
    EXPECT_EQ(edit.NameNotFoundStr, QStringLiteral("Код бумаги не найден в справочнике"));
    ASSERT_EQ(edit.Columns.Count(), 7);
    EXPECT_EQ(edit.FieldCode(), QStringLiteral("security_c"));
    EXPECT_EQ(edit.FieldName(), QStringLiteral("short_name"));
    EXPECT_EQ(edit.Columns.GetColumn(1).Width(), -40);
    EXPECT_EQ(edit.Columns.GetColumn(6).Caption(), QStringLiteral("Мост КВБ-ДКК"));
    EXPECT_EQ(edit.SQLText(), SecuritiesAtPlaceSQL(false, QString(), 5));

    // The statement for the place is kept just when it has something to show. Place 7 has no
    // securities, the condition 'NONE' matches none at place 5, and 0 means no place, so these
    // fall back to the general statement. Restricting the types keeps place 5, because SEC5 has
    // type '8'.
    const struct
    {
        int place;
        bool restrict;
        const char* extra;
        QString sql;
    } cases[] = {
        {5, false, "", SecuritiesAtPlaceSQL(false, QString(), 5)},
        {5, true, "", SecuritiesAtPlaceSQL(true, QString(), 5)},
        {5, false, "and security_c = 'NONE'", SecuritiesSQL(false, QStringLiteral("and security_c = 'NONE'"))},
        {0, true, "", SecuritiesSQL(true, QString())},
        {7, false, "", SecuritiesSQL(false, QString())},
    };
    for (const auto& c : cases) {
        SetSecurityCodeEditSql(edit, c.restrict, QString::fromLatin1(c.extra), c.place);
        EXPECT_EQ(edit.SQLText(), c.sql) << c.place << " " << c.extra;
    }
    // The last case, place 7, has left the general statement in the edit. SECX belongs to no
    // place, so finding it shows that this statement was really run.
    edit.SetText(QStringLiteral("SECX"));
    EXPECT_TRUE(edit.Found()) << "the general statement runs";
}

} // namespace

