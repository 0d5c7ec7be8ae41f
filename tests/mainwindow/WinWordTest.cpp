/*
 * Follows a document from a zipped blob field to a file, through the program that opens it, and
 * back into the field. The fixture replaces the shell opener with a function that records the
 * file, reads it and may overwrite it, as a user saving would. Store and Stored go through the
 * blob helpers, so the tests compare plain contents.
 */
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/BlobUtil.h"
#include "coreui/ShellOpen.h"
#include "coreui/WinWord.h"

#include "MemoryDataSet.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file that cannot be opened reads as empty, the same as a file without contents.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A row whose field "body" keeps a zipped document, and a desktop whose
// program shows the file it is given and, when asked, saves new contents into it.
class EditWordDocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateOneFieldDataSet(data, QStringLiteral("body"), ftBlob);
        data.Append();
        data.Post();
        // The former opener is kept for TearDown. The function captures this, so it must not stay
        // installed once the fixture is gone.
        m_previousOpener = SetShellOpener([this](const QString& fileName, QString&) {
            opened << fileName;
            shown = ReadAll(fileName);
            // Without a value the program only shows the file and leaves it as it was.
            if (savedByUser) {
                QFile file(fileName);
                file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                file.write(*savedByUser);
            }
            return true;
        });
    }
    void TearDown() override { SetShellOpener(m_previousOpener); }

    void Store(const QByteArray& contents) { ZipFileToBlob(data, dir.write(QStringLiteral("letter.docx"), contents), QStringLiteral("body")); }
    QByteArray Stored()
    {
        const QString file = dir.file(QStringLiteral("stored.docx"));
        SaveBlobToFile(data, file, QStringLiteral("body"));
        return ReadAll(file);
    }
    void Edit(bool readOnly, bool mustExist, bool keepFile)
    {
        EditWordDocInField(data, QStringLiteral("body"), QStringLiteral("letter.docx"), readOnly, mustExist, keepFile, true);
    }

    TempDir dir;
    TKVBClientDataSet data;
    RecordingMessageService messages;
    // Declared after the recorder it refers to, so it is destroyed before it.
    ScopedMessageService installed{messages};
    QStringList opened;
    QByteArray shown;
    std::optional<QByteArray> savedByUser;

private:
    TShellOpener m_previousOpener;
};

TEST_F(EditWordDocTest, TheSavedFileGoesBackZippedOnceTheUserSaysItIsDone)
{
    Store("first version");
    savedByUser = QByteArray("second version");
    Edit(false, true, false);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(shown, QByteArray("first version"));
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), QStringLiteral("docx"));
    // The one message is the pause in which the user confirms that editing is done; the file is
    // read back after it.
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(Stored(), QByteArray("second version"));
    // With keepFile false the working file is removed once its contents are stored.
    EXPECT_FALSE(QFileInfo::exists(opened[0]));
}

TEST_F(EditWordDocTest, ReadOnlyLeavesTheFieldAndAnEmptyFieldIsANewDocumentUnlessItMustExist)
{
    Store("first version");
    // The program writes into the file even in read-only mode, so an unchanged field shows that
    // the file was not read back.
    savedByUser = QByteArray("changed meanwhile");
    Edit(true, false, false);
    EXPECT_EQ(Stored(), QByteArray("first version"));
    EXPECT_FALSE(QFileInfo::exists(opened.last()));

    data.Edit();
    data.FieldByName(QStringLiteral("body")).Clear();
    data.Post();
    // Two ways to need existing contents: viewing, even when mustExist is false, and editing with
    // mustExist true.
    for (const auto& [readOnly, mustExist] : {std::pair{true, false}, std::pair{false, true}}) {
        try {
            Edit(readOnly, mustExist, false);
            ADD_FAILURE() << "an empty field was opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Содержимое Word документа отсутсвует!"));
        }
    }
    // Still only the first call above: both refusals came before the program was started.
    EXPECT_EQ(opened.size(), 1);

    savedByUser = QByteArray("written from nothing");
    Edit(false, false, true);
    // A new document begins as an RTF skeleton and not as an empty file.
    EXPECT_TRUE(shown.startsWith("{\\rtf1"));
    EXPECT_EQ(Stored(), QByteArray("written from nothing"));
    EXPECT_TRUE(QFileInfo::exists(opened.last()));
    // With keepFile true the file outlives the call, so the test removes it itself.
    QFile::remove(opened.last());
}

} // namespace
