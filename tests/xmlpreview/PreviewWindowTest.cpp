// The preview window: what it shows for a source and its print form, the
// file it deletes, zoom, keys, saving and the save filter of a plain file.

#include "PreviewTestSupport.h"

#include "xml/preview/PageLayout.h"
#include "xml/preview/PageSetupDialog.h"
#include "xml/preview/PreviewChoices.h"
#include "xml/preview/PreviewEntries.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

namespace {

const QByteArray kSource = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ORDER><NUM>Н-42</NUM></ORDER>";
// The form sets two META values, the orientation and a top margin of 0.3, which the loading test
// expects to find in the window. Applied to kSource it prints "Поручение Н-42", the text by which
// the tests recognise a successful transformation.
const QByteArray kForm_PreviewWindowTest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\" encoding=\"UTF-8\"/>"
    "<xsl:template match=\"/\"><html><head><meta name=\"ORIENTATION\" content=\"LANDSCAPE\"/>"
    "<meta name=\"MARGINTOP\" content=\"0.3\"/></head>"
    "<body><p>Поручение <xsl:value-of select=\"ORDER/NUM\"/></p></body></html></xsl:template></xsl:stylesheet>";

// A file that cannot be opened reads as empty, so a comparison with non-empty content fails
// instead of stopping the test.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PreviewWindowTest : public ::testing::Test
{
protected:
    // The windows are local to the test bodies and are destroyed before this member, so a window
    // can still delete its shown file while the folder exists.
    TempDir m_dir;
};

// Only a named and working print form transforms the source. With no form, a broken stylesheet or
// a source that is not XML, the window shows the source bytes unchanged.
TEST_F(PreviewWindowTest, SourceIsTransformedOrShownAsItIs)
{
    struct
    {
        const char* Name;
        QByteArray Source;
        QByteArray Form; // empty: no print form
        // The suffix depends on whether a form was given, not on whether it worked: a broken
        // stylesheet still gives "html", and only a missing form gives "xml".
        const char* Suffix;
        bool Transformed;
    } const cases[] = {
        {"transformed by its print form", kSource, kForm_PreviewWindowTest, "html", true},
        {"no print form: the source as XML", kSource, {}, "xml", false},
        {"a print form that is no stylesheet", kSource, "<xsl:broken", "html", false},
        {"a source that is no XML", "не XML <", kForm_PreviewWindowTest, "html", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmHTMLPreview form;
        form.FXMLFileName = m_dir.write(QStringLiteral("order.xml"), c.Source);
        form.FXSLFileName = c.Form.isEmpty() ? QString() : m_dir.write(QStringLiteral("form.xsl"), c.Form);
        form.LoadDocument();
        EXPECT_EQ(QFileInfo(form.FHTMLFileName).suffix(), QLatin1String(c.Suffix));
        // The shown file must be a separate one beside the source, because the window deletes its
        // shown file when it is destroyed.
        EXPECT_NE(form.FHTMLFileName, form.FXMLFileName);
        EXPECT_EQ(QFileInfo(form.FHTMLFileName).path(), m_dir.path());
        if (c.Transformed) {
            EXPECT_TRUE(QString::fromUtf8(ReadAll(form.FHTMLFileName)).contains(QStringLiteral("Поручение Н-42")));
            EXPECT_EQ(form.FOrientation, QStringLiteral("LANDSCAPE"));
            EXPECT_DOUBLE_EQ(form.FMargins.Top, 0.3);
        } else {
            EXPECT_EQ(ReadAll(form.FHTMLFileName), c.Source);
            // Without a transformed page there is no META to read, so the orientation is
            // "portrait" and the margin stays at -1, meaning not set; the page setup then decides.
            EXPECT_EQ(form.FOrientation, QStringLiteral("portrait"));
            EXPECT_DOUBLE_EQ(form.FMargins.Top, -1);
        }
    }
}

TEST_F(PreviewWindowTest, ShownFileGoesWithTheWindowALinkWithoutItsTarget)
{
    const QString shown = m_dir.write(QStringLiteral("shown.html"), HtmlPage({}, QStringLiteral("<p>x</p>")));
    // The target lies in its own subfolder so that one link can point at the file and the other at
    // the folder holding it.
    const QString target = m_dir.write(QStringLiteral("keep/inside.html"), "kept");
    const QString fileLink = m_dir.file(QStringLiteral("file-link.html"));
    const QString folderLink = m_dir.file(QStringLiteral("folder-link"));
    ASSERT_TRUE(QFile::link(target, fileLink));
    ASSERT_TRUE(QFile::link(m_dir.file(QStringLiteral("keep")), folderLink));
    for (const QString& file : {shown, fileLink, folderLink}) {
        auto form = std::make_unique<TfrmHTMLPreview>();
        form->FHTMLFileName = file;
        // Destroying the window is what removes the shown file; it was never opened or closed
        // here.
        form.reset();
        // Both questions are needed: exists() follows a link and is also false for a link whose
        // target is gone, while isSymLink() still sees the link itself.
        EXPECT_FALSE(QFileInfo(file).exists() || QFileInfo(file).isSymLink()) << file.toStdString();
    }
    // Checked after both links are gone, this shows that neither the linked file nor the contents
    // of the linked folder were deleted.
    EXPECT_EQ(ReadAll(target), QByteArray("kept"));
}

TEST_F(PreviewWindowTest, ZoomMenuTrackBarButtonsAndKeysAgree)
{
    TfrmHTMLPreview form;
    form.FHTMLFileName = m_dir.write(QStringLiteral("shown.html"), HtmlPage({}, QStringLiteral("<p>Масштаб</p>")));
    form.ShowFile();
    // Taken at position 6, where the factor is 1, so the sizes below can be compared with it as
    // ratios.
    const double baseSize = form.Browser->document()->defaultFont().pointSizeF();
    EXPECT_EQ(form.ZoomTrackBar->value(), 6);
    EXPECT_EQ(form.tblZOOM100->text(), QStringLiteral("100%"));
    // Finds the item by its visible caption; a null result stops the test at the assertion before
    // the item is triggered.
    auto menuItem = [&](const QString& caption) -> QAction* {
        for (QAction* action : form.ZOOMPMenu->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    };
    struct
    {
        const char* Caption;
        int Position;
    } const cases[] = {{"15%", 1}, {"180%", 11}, {"100%", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        QAction* item = menuItem(QString::fromUtf8(c.Caption));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(form.ZoomTrackBar->value(), c.Position);
        EXPECT_DOUBLE_EQ(form.ZoomFactorShown(), c.Position / 6.0);
        // The size is always derived from the base size, not from the current one. Going from 15%
        // to 180% must give 11/6 of the base; scaling the already shrunk font would give 11/36 of
        // it.
        EXPECT_NEAR(form.Browser->document()->defaultFont().pointSizeF(), baseSize * c.Position / 6.0, 0.01);
        EXPECT_EQ(form.tblZOOM100->text(), QString::fromUtf8(c.Caption));
        EXPECT_TRUE(item->isChecked());
    }
    // Buttons and Ctrl with the numeric pad's plus and minus move one step within 1 to 11.
    form.btnZOOMUp->trigger();
    // The count starts from 6 because the last row of the table set 100%; reordering the rows
    // would change the numbers in the steps below.
    EXPECT_EQ(form.ZoomTrackBar->value(), 7);
    EXPECT_TRUE(menuItem(QStringLiteral("115%"))->isChecked());
    // The keypad modifier is part of the shortcut. Two presses go from 7 to 5.
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::sendEvent(&form, &minus);
    QApplication::sendEvent(&form, &minus);
    EXPECT_EQ(form.ZoomTrackBar->value(), 5);
    // The same key with Ctrl but without the keypad modifier must leave the zoom alone, so the
    // value stays 5.
    QKeyEvent plainMinus(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier);
    QApplication::sendEvent(&form, &plainMinus);
    EXPECT_EQ(form.ZoomTrackBar->value(), 5);
    // At the lowest position the button has no further step and the value stays 1.
    form.SetZoomPosition(1);
    form.btnZOOMDown->trigger();
    EXPECT_EQ(form.ZoomTrackBar->value(), 1);
}

TEST_F(PreviewWindowTest, CtrlFOpensTheFindBarAndEscClosesTheWindow)
{
    TfrmHTMLPreview form;
    form.FHTMLFileName =
        m_dir.write(QStringLiteral("shown.html"), HtmlPage({}, QStringLiteral("<p>один</p><p>искомое слово</p>")));
    form.ShowFile();
    // A child widget counts as visible only when its window is shown, so the check of the find bar
    // needs this call.
    form.show();
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(&form, &find);
    EXPECT_TRUE(form.FindBar->isVisible());
    EXPECT_TRUE(form.FindNext(QStringLiteral("искомое")));
    EXPECT_EQ(form.Browser->textCursor().selectedText(), QStringLiteral("искомое"));
    EXPECT_TRUE(form.FindNext(QStringLiteral("искомое"))); // from the start again
    // A text that is absent gives false even though the search starts over from the top.
    EXPECT_FALSE(form.FindNext(QStringLiteral("нет такого")));
    // Escape is sent with Shift held, which shows that a modifier does not keep it from closing
    // the window.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QApplication::sendEvent(&form, &esc);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PreviewWindowTest, SaveIndicesWriteTheHtmlTheSourceAndAPdf)
{
    // The PDF save reads the stored page setup, so it is reset here to be independent of what
    // other tests left behind.
    StorePageSetup(QString());
    TfrmHTMLPreview form;
    form.FXMLFileName = m_dir.write(QStringLiteral("order.xml"), kSource);
    form.FXSLFileName = m_dir.write(QStringLiteral("form.xsl"), kForm_PreviewWindowTest);
    form.LoadDocument();
    struct
    {
        // The three names have no extension, so each index has to add its own; the same base name
        // then gives three different files.
        int Index;
        const char* Name;
        const char* Written;
    } const cases[] = {{1, "out/saved", "out/saved.htm"}, {2, "out/saved", "out/saved.xml"}, {3, "out/saved", "out/saved.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        form.SaveDocumentAs(c.Index, m_dir.file(QString::fromUtf8(c.Name)));
        const QString written = m_dir.file(QString::fromUtf8(c.Written));
        ASSERT_TRUE(QFile::exists(written));
        switch (c.Index) {
        case 1:
            // Index 1 copies the shown, already transformed page byte for byte, while index 2
            // below writes the XML it was made from.
            EXPECT_EQ(ReadAll(written), ReadAll(form.FHTMLFileName));
            break;
        case 2:
            EXPECT_EQ(ReadAll(written), kSource);
            break;
        default:
            // The bytes of a PDF cannot be compared with the page, so its extracted text is
            // searched for the transformed line.
            EXPECT_TRUE(PdfFlowText(written).contains(QStringLiteral("Поручение Н-42")));
        }
    }
}

TEST_F(PreviewWindowTest, FilePreviewOffersHtmlOnlyUnlessTheFullFilterIsKept)
{
    struct
    {
        bool Full;
        const char* Filter;
    } const cases[] = {{false, kPreviewHtmlOnlyFilter}, {true, kPreviewSaveFilter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Full);
        QString filter;
        int index = 0;
        QString shownText;
        // The preview runs its own event loop and returns only when it is closed, so the
        // inspection has to be queued before the call. The timer fires inside that loop, reads the
        // window into the locals captured by reference and closes it, which lets the call return.
        QTimer::singleShot(0, [&] {
            if (auto* form = dynamic_cast<TfrmHTMLPreview*>(QApplication::activeModalWidget())) {
                filter = form->SaveFilter();
                index = form->SaveFilterIndex();
                shownText = form->Browser->toPlainText();
                form->close();
            }
        });
        // Written again in each round, because the preview of the round before deleted it.
        const QString file = m_dir.write(QStringLiteral("letter.html"), HtmlPage({}, QStringLiteral("<p>Письмо</p>")));
        ShowHTMLFilePreview(file, true, {}, c.Full);
        EXPECT_EQ(filter, QString::fromUtf8(c.Filter));
        EXPECT_EQ(index, 1);
        EXPECT_TRUE(shownText.contains(QStringLiteral("Письмо")));
        // A plain file is itself the shown file, so it goes with the window; a caller that needs
        // it later has to pass a copy.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(PreviewWindowTest, CallersToolBarIsDockedAfterTheMainOneAndGivenBack)
{
    // The owner lives through the whole test, so the bar has a parent to return to after the
    // preview.
    QWidget owner;
    auto* bar = new QToolBar(&owner);
    bar->addAction(QStringLiteral("Своя кнопка"));
    QWidget* dockedIn = nullptr;
    int position = -1;
    QTimer::singleShot(0, [&] {
        if (auto* form = dynamic_cast<TfrmHTMLPreview*>(QApplication::activeModalWidget())) {
            dockedIn = bar->parentWidget();
            position = form->MainToolBarRow()->indexOf(bar);
            // The caller's bar must stand directly to the right of the main one in the row, not
            // merely somewhere after it.
            EXPECT_EQ(form->MainToolBarRow()->indexOf(form->tbMain), position - 1);
            EXPECT_EQ(dockedIn, form->UpperDock);
            form->close();
        }
    });
    ShowHTMLPreview(m_dir.write(QStringLiteral("order.xml"), kSource),
                    m_dir.write(QStringLiteral("form.xsl"), kForm_PreviewWindowTest), true, {}, QString(), QString(), bar);
    // The position starts at -1, so this also fails when the queued inspection never reached the
    // window.
    EXPECT_GE(position, 1);
    // A Qt parent deletes its children, so a bar left in the window would be destroyed with it and
    // the caller's pointer would dangle.
    EXPECT_EQ(bar->parentWidget(), &owner);
}

TEST_F(PreviewWindowTest, EmbeddedPreviewHasNoToolBarsAndShowsTheForm)
{
    // The caller owns the embedded preview; holding it in a unique_ptr lets the test choose when
    // it is destroyed.
    std::unique_ptr<TfrmHTMLPreview> form(CreateEmbeddedHTMLPreview(
        m_dir.write(QStringLiteral("order.xml"), kSource), m_dir.write(QStringLiteral("form.xsl"), kForm_PreviewWindowTest)));
    // The window is never shown here, so isVisible() would be false for any child; isHidden()
    // tells that the dock was hidden on purpose.
    EXPECT_TRUE(form->UpperDock->isHidden());
    EXPECT_TRUE(form->Browser->toPlainText().contains(QStringLiteral("Поручение Н-42")));
    // The name is copied first, since the window that holds it is gone when the file is checked
    // for the last time.
    const QString shown = form->FHTMLFileName;
    EXPECT_TRUE(QFile::exists(shown));
    form.reset();
    EXPECT_FALSE(QFile::exists(shown));
}

} // namespace

namespace {

// The dialog is modal, so each step is queued before the button is triggered and runs while the
// trigger is still waiting. The first pass accepts changes and the second one rejects them.
TEST_F(PreviewWindowTest, PageSetupDialogShowsAndWritesTheStoredPageSetup)
{
    StorePageSetup(QStringLiteral("&p"), QStringLiteral("yes"), QStringLiteral("0.8"));
    TfrmHTMLPreview form;
    struct
    {
        QString Footer, MarginLeft, Header;
        bool Shrink = true;
    } shown;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = dynamic_cast<TPageSetupDialog*>(QApplication::activeModalWidget())) {
            shown.Footer = dialog->edFooter->text();
            shown.MarginLeft = dialog->edMarginLeft->text();
            shown.Shrink = dialog->cbShrinkToFit->isChecked();
            // Only the header, the top margin and the check box are changed; the footer and the
            // left margin have to come through the dialog as they were.
            dialog->edHeader->setText(QStringLiteral("&w"));
            dialog->edMarginTop->setText(QStringLiteral("0,5"));
            dialog->cbShrinkToFit->setChecked(false);
            dialog->accept();
        }
    });
    form.btnSetupPage->trigger();
    EXPECT_EQ(shown.Footer, QStringLiteral("&p"));
    EXPECT_EQ(shown.MarginLeft, QStringLiteral("0.8"));
    EXPECT_TRUE(shown.Shrink);
    const TIEMargin stored = ReadIEPageSetup();
    EXPECT_EQ(stored.Header, QStringLiteral("&w"));
    EXPECT_EQ(stored.Footer, QStringLiteral("&p"));
    // The margin is stored as it was typed, comma included, and turned into a number only when it
    // is read for the page.
    EXPECT_EQ(stored.MarginTop, QStringLiteral("0,5"));
    // The cleared box has to be stored in exactly this lower-case form, the one that switches
    // fitting off.
    EXPECT_EQ(stored.ShrinkToFit, QStringLiteral("no"));
    // 0.8 comes from the stored left margin and 0.5 from the typed "0,5"; the right and bottom
    // margins were never set and take the default of 0.2.
    EXPECT_EQ(PageSetupMarginsInch(stored), QMarginsF(0.8, 0.5, 0.2, 0.2));

    // Cancelled, the dialog leaves the store as it was.
    QTimer::singleShot(0, [] {
        if (auto* dialog = dynamic_cast<TPageSetupDialog*>(QApplication::activeModalWidget())) {
            // The footer is emptied before the rejection, so a dialog that wrote its fields anyway
            // would be noticed.
            dialog->edFooter->clear();
            dialog->reject();
        }
    });
    form.btnSetupPage->trigger();
    EXPECT_EQ(ReadIEPageSetup().Footer, QStringLiteral("&p"));
}

} // namespace
