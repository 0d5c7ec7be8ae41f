// The dialog a document is saved through: the transformations of its type,
// the save dialog they steer and the names the dialog closes with, on the
// database, offscreen, with the file dialog and the message boxes answered.
#include "import/TransformationChoice.h"
#include "import/dialogs/TransformationDialog.h"

#include "../documents/DocManagerTestSupport.h"
#include "../documents/fakes/FakeFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The label starts with upper-case XML here. This is the filter expected for a type without
// transformations and when the dialog opens; after the choice has moved away from row 0 and back,
// the label is expected in lower case, so that test spells the string out.
const QString kXmlFilter = QStringLiteral("XML - файлы (*.xml)|*.xml|Все файлы (*.*)|*.*");
// The stored extension has three letters at most.
const QString kHtmlFilter = QStringLiteral("htm - файлы (*.htm)|*.htm|Все файлы (*.*)|*.*");

class TransformationDialogTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        // A return inside the base SetUp leaves only that function, so a skip or fatal failure
        // there has to be checked here before the insert is run.
        DocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A type of the test's own with two transformations.
        Exec(QStringLiteral("insert into transforms (transform_id, description, doc_type, is_system, ext) values "
                            "(9102, 'В текст', 'TSTTRF', 'N', 'txt'), (9101, 'В HTML', 'TSTTRF', 'N', 'htm')"));
    }

    // Reads the rows in the order shown, so a comparison with its result checks order as well as
    // content.
    QStringList Captions(const TfrmTransformationDialog& dialog)
    {
        QStringList captions;
        for (int i = 0; i < dialog.lbTransformations->count(); ++i)
            captions << dialog.lbTransformations->item(i)->text();
        return captions;
    }

    // The fake's saveName is the file the user picks, and left empty it stands for a cancelled
    // save dialog. Each request is noted in calls as the word Save, the proposed name, the filter
    // and the default extension.
    FakeFileDialogs files;
};

// Runs the answer on the transformation dialog as soon as it is shown
// modally; a few seconds at most.
void AnswerDialog_TransformationDialogTest(const std::function<void(TfrmTransformationDialog&)>& answer, int attempts = 500)
{
    // A modal dialog blocks its caller, so the answer has to be scheduled before the dialog is
    // opened; the timer then fires inside the dialog's own event loop. With no modal window, or
    // another kind of window, it tries again after 10 ms: 500 retries come to about five seconds.
    // The answer is captured by value because this function returns before the timer fires.
    QTimer::singleShot(10, [answer, attempts] {
        if (auto* dialog = dynamic_cast<TfrmTransformationDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (attempts > 0)
            AnswerDialog_TransformationDialogTest(answer, attempts - 1);
    });
}

// Notes every transformation dialog shown while it lives.
class ShownDialogs : public QObject
{
public:
    // A filter on the application object sees the events of every widget, so dialogs created deep
    // inside the called code are counted too.
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && dynamic_cast<TfrmTransformationDialog*>(watched))
            ++count;
        // False passes the event on to its receiver, so watching doesn't change how the dialog
        // behaves.
        return false;
    }
    int count = 0;
};

TEST_F(TransformationDialogTest, ATypeWithoutTransformationsOnlyAsksForTheFile)
{
    ShownDialogs shown;
    files.saveName = m_dir.file(QStringLiteral("out.xml"));
    QString name = QStringLiteral("proposed.xml");
    // 77 is neither -1 nor a transformation id used here, so it shows both that success overwrites
    // the id and, below, that a cancel leaves it alone.
    int id = 77;
    ASSERT_TRUE(ChooseTransformation(QStringLiteral("NOTRANS"), name, id));
    EXPECT_EQ(name, files.saveName);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(files.calls, QStringList{QStringLiteral("Save proposed.xml %1 xml").arg(kXmlFilter)});

    files.saveName.clear();
    name = QStringLiteral("kept.xml");
    id = 77;
    EXPECT_FALSE(ChooseTransformation(QStringLiteral("NOTRANS"), name, id));
    EXPECT_EQ(name, QStringLiteral("kept.xml"));
    EXPECT_EQ(id, 77);
    EXPECT_EQ(shown.count, 0);
}

TEST_F(TransformationDialogTest, TheListOffersTheTypesTransformationsAndTheSaveDialogFollowsTheChoice)
{
    TTransformationChoice choice;
    choice.Load(QStringLiteral("TSTTRF"));
    TfrmTransformationDialog dialog(nullptr, choice);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Сохранить, используя преобразование"));
    // The rows were inserted with 9102 first, yet 9101 is expected first, so the list can't simply
    // follow insertion order. The entry for no transformation takes row 0, which moves the stored
    // ones to rows 1 and 2.
    EXPECT_EQ(Captions(dialog), (QStringList{QStringLiteral("Без преобразований"), QStringLiteral("В HTML"),
                                             QStringLiteral("В текст")}));
    EXPECT_EQ(dialog.lbTransformations->currentRow(), 0);
    EXPECT_EQ(dialog.SaveFilter(), kXmlFilter);

    dialog.lbTransformations->setCurrentRow(1);
    EXPECT_EQ(dialog.SelectedId(), 9101);
    EXPECT_EQ(dialog.SaveFilter(), kHtmlFilter);
    EXPECT_EQ(dialog.SaveDefaultExt(), QStringLiteral("htm"));
    files.saveName = m_dir.file(QStringLiteral("page.htm"));
    EXPECT_TRUE(dialog.FNEditButtonClick());
    // The two blanks after Save are right: the name field is still empty, so nothing stands
    // between them.
    EXPECT_EQ(files.calls.last(), QStringLiteral("Save  %1 htm").arg(kHtmlFilter));
    EXPECT_EQ(dialog.FNEdit->text(), files.saveName);

    dialog.lbTransformations->setCurrentRow(0);
    EXPECT_EQ(dialog.SaveFilter(), QStringLiteral("xml - файлы (*.xml)|*.xml|Все файлы (*.*)|*.*"));
    EXPECT_EQ(dialog.SaveDefaultExt(), QStringLiteral("xml"));
    dialog.reject();
}

// A name with a blank goes to the save dialog in quotes so that it stays
// one name; the save dialog itself is given the name.
TEST_F(TransformationDialogTest, ANameWithABlankIsQuotedBeforeTheSaveDialog)
{
    // Quotes are added only where they are missing: a leading quote isn't doubled, a name that
    // already ends in a quote is left as typed, and one without a blank gets none.
    const struct
    {
        const char* typed;
        const char* edited;
    } cases[] = {
        {"my file.xml", "\"my file.xml\""},
        {"\"my file.xml", "\"my file.xml"},
        {"my file.xml\"", "my file.xml\""},
        {"plain.xml", "plain.xml"},
    };
    TTransformationChoice choice;
    choice.Load(QStringLiteral("TSTTRF"));
    TfrmTransformationDialog dialog(nullptr, choice);
    for (const auto& c : cases) {
        dialog.FNEdit->setText(QString::fromUtf8(c.typed));
        // No saveName is set, so every save dialog counts as cancelled and the call returns false.
        // The quoted text still stays in the field.
        EXPECT_FALSE(dialog.FNEditButtonClick()) << c.typed;
        EXPECT_EQ(dialog.FNEdit->text(), QString::fromUtf8(c.edited)) << c.typed;
    }
    EXPECT_EQ(files.calls.first(), QStringLiteral("Save my file.xml %1 xml").arg(kXmlFilter));
    dialog.reject();
}

TEST_F(TransformationDialogTest, ChoosingATransformationGivesItsIdAndNoTransformationGivesMinusOne)
{
    const struct
    {
        int row;
        int id;
    } cases[] = {{1, 9101}, {2, 9102}, {0, -1}};
    for (const auto& c : cases) {
        const QString target = m_dir.file(QStringLiteral("doc%1.out").arg(c.row));
        // The lambda may hold references to c and target because ChooseTransformation returns only
        // once the dialog is closed, within the same pass of the loop.
        AnswerDialog_TransformationDialogTest([&](TfrmTransformationDialog& dialog) {
            EXPECT_EQ(dialog.FNEdit->text(), QStringLiteral("proposed.xml"));
            dialog.lbTransformations->setCurrentRow(c.row);
            dialog.FNEdit->setText(target);
            dialog.btOk->click();
        });
        QString name = QStringLiteral("proposed.xml");
        // 0 matches none of the expected ids, so a pass proves the id was really written, for row
        // 0 as well.
        int id = 0;
        ASSERT_TRUE(ChooseTransformation(QStringLiteral("TSTTRF"), name, id)) << c.row;
        EXPECT_EQ(name, target);
        EXPECT_EQ(id, c.id);
    }

    AnswerDialog_TransformationDialogTest([](TfrmTransformationDialog& dialog) { dialog.btCancel->click(); });
    QString name = QStringLiteral("kept.xml");
    int id = 5;
    EXPECT_FALSE(ChooseTransformation(QStringLiteral("TSTTRF"), name, id));
    EXPECT_EQ(name, QStringLiteral("kept.xml"));
    EXPECT_EQ(id, 5);
    // Each row has a target of its own that doesn't exist yet, so no question about overwriting
    // may appear.
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// OK with each name: whether the dialog closes, what it asked and the name it keeps.
TEST_F(TransformationDialogTest, OkClosesOnlyWithANameThatMayBeWritten)
{
    const QString folder = m_dir.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString existing = m_dir.write(QStringLiteral("out/old.xml"), "old");
    const QString refused = QStringLiteral("Неверно указано имя файла");
    const QString overwrite = QStringLiteral("Файл «%1» уже существует.\rПерезаписать?").arg(existing);
    // An answer of 0 means no message box reply is prepared. The kept text is what the field holds
    // after OK: surrounding quotes are gone, so a pair of quotes alone becomes an empty name and
    // is refused.
    const struct
    {
        QString typed;
        int answer;
        bool closes;
        QString kept;
        QStringList messages;
    } cases[] = {
        {QStringLiteral("\"%1/new file.xml\"").arg(folder), 0, true, folder + QStringLiteral("/new file.xml"), {}},
        {folder + QStringLiteral("/plain.xml"), 0, true, folder + QStringLiteral("/plain.xml"), {}},
        {folder + QStringLiteral("/in\"side.xml"), 0, false, folder + QStringLiteral("/in\"side.xml"), {refused}},
        {folder + QStringLiteral("/a<b.xml"), 0, false, folder + QStringLiteral("/a<b.xml"), {refused}},
        {folder + QStringLiteral("/a>b.xml"), 0, false, folder + QStringLiteral("/a>b.xml"), {refused}},
        {folder + QStringLiteral("/a[1].xml"), 0, false, folder + QStringLiteral("/a[1].xml"), {refused}},
        {folder + QStringLiteral("/a|b.xml"), 0, false, folder + QStringLiteral("/a|b.xml"), {refused}},
        {QStringLiteral("\"\""), 0, false, QString(), {refused}},
        {folder, 0, false, folder, {refused}},
        {existing, IDNO, false, existing, {overwrite}},
        {existing, IDYES, true, existing, {overwrite}},
    };
    TTransformationChoice choice;
    choice.Load(QStringLiteral("TSTTRF"));
    // MessageTexts grows over the whole test, so this marks where the current row's messages
    // begin. The first refusal is compared from position 0, then shown becomes 1 and the next row
    // looks only from there.
    int shown = 0;
    for (const auto& c : cases) {
        TfrmTransformationDialog dialog(nullptr, choice);
        dialog.show();
        dialog.FNEdit->setText(c.typed);
        // The reply has to be queued before the click, since the overwrite question is asked and
        // answered while the click is being handled.
        if (c.answer)
            messages.Answer(c.answer);
        dialog.btOk->click();
        EXPECT_EQ(!dialog.isVisible(), c.closes) << c.typed.toStdString();
        EXPECT_EQ(dialog.FNEdit->text(), c.kept) << c.typed.toStdString();
        EXPECT_EQ(MessageTexts().mid(shown), c.messages) << c.typed.toStdString();
        shown = MessageTexts().size();
        if (dialog.isVisible())
            dialog.reject();
    }
    // No row reaches the save dialog, not even the pair of quotes: that counts as a typed name,
    // unlike a field left empty.
    EXPECT_TRUE(files.calls.isEmpty());
}

// An empty name runs the save dialog first: cancelled, the dialog stays;
// chosen, the name is taken and judged like a typed one.
TEST_F(TransformationDialogTest, OkWithoutANameAsksForTheFile)
{
    TTransformationChoice choice;
    choice.Load(QStringLiteral("TSTTRF"));
    TfrmTransformationDialog dialog(nullptr, choice);
    dialog.show();
    dialog.lbTransformations->setCurrentRow(1);
    dialog.btOk->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(files.calls, QStringList{QStringLiteral("Save  %1 htm").arg(kHtmlFilter)});

    files.saveName = m_dir.file(QStringLiteral("chosen.htm"));
    dialog.btOk->click();
    EXPECT_FALSE(dialog.isVisible());
    // A hidden dialog could also have been rejected, so the result is checked as well.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.FNEdit->text(), files.saveName);
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

} // namespace
