// The transit file page ("trz_stnd") on a copy of the chain's database: the
// files added through the scripted dialog with their checks, removing and
// saving in the window's one save, the page's checks, and the voting subject.
#include "pages/transit/TranzitFilePage.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/FileDialogs.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/TranzitFileTable.h"

#include "../pages/OrderPageTestSupport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Answers the open dialog with the files queued.
class TScriptedFileDialogs : public IFileDialogs
{
public:
    // Stays until replaced, so a second click without new files would hand out the same paths
    // again.
    QStringList chosen;
    QString saveAs;
    int startedOn = 0; // the filter the open dialog started on
    int choose = 0;    // the filter the user leaves it on (0: the one it started on)
    QStringList OpenFiles(const QString&, const QString&, bool) override { return chosen; }
    // The index works both ways: the page passes in the filter to start on and reads back the one
    // the user left it on.
    QStringList OpenFilesWithFilter(const QString&, const QString&, bool, int& filterIndex) override
    {
        // Noted before the next step can overwrite it, or the test would see the user's choice in
        // place of the starting filter.
        startedOn = filterIndex;
        if (choose)
            filterIndex = choose;
        return chosen;
    }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int&) override { return saveAs; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
};

// Records the files it is given to open; fails when told to.
class TRecordingOpener final : public IDesktopOpener
{
public:
    bool fail = false;
    QString opened;
    QByteArray body;
    // Reads the file while the call is running, because the page may delete its copy later and the
    // test could then no longer see the content.
    void Open(const QString& fileName) override
    {
        opened = fileName;
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            body = file.readAll();
        // Thrown after the path and the body are noted, so a test of the failing case can still
        // name the file it was given.
        if (fail)
            throw Exception(QStringLiteral("Нет программы для этого файла"));
    }
};

// Each test makes a document with NewDoc, opens the page on it with Open and works the page
// through its own controls. Files come from the scripted dialog, answers to questions are queued
// in messages, and results are read back from the database by SQL.
class TranzitFilePageTest : public OrderPageTest
{
protected:
    // The document is made in a transaction of its own.
    bool sharesDatabase() const override { return false; }

    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be looked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(m_files.file(QStringLiteral("temp")));
        // A store on an ini file in the test's own folder: remembered settings, such as the last
        // filter, start out empty and do not pass from one test to the next.
        SetParamStore(std::make_unique<TZELTParamStore>(m_files.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_files.file(QStringLiteral("temp")));
        // The replaced dialogs are kept so that TearDown can put them back. The scripted ones are
        // a member of the fixture and die with it, so the global pointer must not outlast them.
        m_previousDialogs = SetFileDialogs(&dialogs);
    }

    void TearDown() override
    {
        SetFileDialogs(m_previousDialogs);
        SetParamStore(nullptr);
        OrderPageTest::TearDown();
    }

    // The returned value carries two ids. DocId opens the page and links the files, while
    // TranzitDocId is the key of the tranzit_docs row; the queries in the tests must not swap
    // them.
    TCreatedTranzitDoc NewDoc(const QString& orderType = QStringLiteral("KVB0STND"))
    {
        TNewTranzitDoc doc;
        doc.OrderType = orderType;
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("7");
        return CreateTranzitDoc(doc);
    }

    // The order matters: the id and the mode go into params, the page gets the store, then the
    // body is loaded, and OnPageEnter follows as it would when the window shows the page. Pages
    // opened in one test share the same params.
    std::unique_ptr<TfrmTranzitFilePage> Open(int docId)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        auto page = std::make_unique<TfrmTranzitFilePage>(TranzitFilePageDescription());
        page->DocParamStore = &params;
        page->PageIndex = 0;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Writing the same name twice replaces the first file, so a test that needs two files of one
    // name has to use separate folders.
    QString Source(const QString& name, const QByteArray& body)
    {
        m_files.write(QStringLiteral("chosen/") + name, body);
        return m_files.file(QStringLiteral("chosen/") + name);
    }

    // The user adds the files through "Добавить файл".
    void Add(TfrmTranzitFilePage& page, const QStringList& paths)
    {
        // Set before the click, because the click runs the whole addition, dialog included, before
        // it returns.
        dialogs.chosen = paths;
        page.frmFiles->btAddFile->click();
    }

    // The names are sorted and joined by commas, so the result does not depend on the order of
    // insertion. Without links string_agg gives null, which coalesce turns into an empty string.
    QString Linked(int docId)
    {
        return Scalar(QStringLiteral("select coalesce(string_agg(f.file_name, ',' order by f.file_name), '') "
                                     "from doc_file df join files f on f.file_id = df.file_id "
                                     "where df.relation_type = 'TRNZT_FILE' and df.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // Runs the page's check as a round of its own and returns the texts alone: whatever follows
    // the first " @" in a report is cut off, so tests can compare with the plain message.
    QStringList Check(TfrmTranzitFilePage& page, int docId)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const QString& text : Reported())
            texts << text.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    // Members are destroyed in reverse order, so the folder, declared first, goes after the
    // dialogs, the params and the messages.
    TempDir m_files;
    TScriptedFileDialogs dialogs;
    TParamStore params;
    RecordingMessageService messages;
    // Holds a reference to messages and must be declared after it, so that the scope ends while
    // the service still exists.
    ScopedMessageService messageScope{messages};

private:
    IFileDialogs* m_previousDialogs = nullptr;
};

TEST_F(TranzitFilePageTest, RegisteredWithItsControlsAndPublishesTheHeader)
{
    // The registry lookup on the next line finds the editor by its key, so the pages have to be
    // registered first.
    RegisterTranzitPages();
    ASSERT_NE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("trz_stnd")), nullptr);
    const TCreatedTranzitDoc doc = NewDoc();
    const auto page = Open(doc.DocId);
    EXPECT_EQ(page->TabName, QStringLiteral("Рег.форма"));
    for (const char* name : {"cbTransferAgentContract", "ed_createdate", "ed_deposit_c"})
        EXPECT_NE(page->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(page->DocType(), tdtSTND);
    EXPECT_EQ(page->ed_contr_d_id->text(), QStringLiteral("7"));
    // The number is the documents row's, open to the user.
    EXPECT_FALSE(page->ed_contr_d_id->ReadOnly());
    // Read from the same store the page was given in Open, which is how the header values leave
    // the page.
    const TTranzitHeaderValues header = PublishedTranzitHeader(params);
    EXPECT_EQ(header.recipient, QStringLiteral("MC0000100000"));
    EXPECT_EQ(header.createDate, QDate(2026, 12, 16));
    // Loading the fields and entering the page must not count as an edit, or a document merely
    // looked at would ask to be saved.
    EXPECT_FALSE(page->IsModified());
}

TEST_F(TranzitFilePageTest, AddedFilesTakeTheirNamesAndAreRefusedWithTheirTexts)
{
    const TCreatedTranzitDoc doc = NewDoc();
    const auto page = Open(doc.DocId);
    struct Case
    {
        const char* file;
        QByteArray body;
        int answer; // to the question the addition asks, 0: none asked
        // Empty when the file is not added. It is the name in the list, which may differ from the
        // chosen one.
        const char* listed;
        // The beginning of the expected message, empty when none is shown. A message does not mean
        // refusal: sign.SGN gets one and is still listed.
        const char* message;
    };
    // The rows build on each other in one page. The second readme is answered with No and leaves
    // nothing behind, so the third becomes readme1 and not a later number.
    const Case cases[] = {
        {"a.txt", "one", 0, "a.txt", ""},
        {"a.txt", "two", IDYES, "a1.txt", "Список файлов уже содержит файл «a.txt»."},
        {"readme", "three", 0, "readme", ""},
        {"readme", "four", IDNO, "", "Список файлов уже содержит файл «readme»."},
        {"readme", "five", IDYES, "readme1", "Список файлов уже содержит файл «readme»."},
        {"sign.SGN", "sig", 0, "sign.~SGN", "В файле типа \".SGN\""},
        {"empty.txt", "", 0, "", "Невозможно добавить файл нулевой длины"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Marks where this row's messages begin, and also goes into the folder number together
        // with the count of listed files. The sum grows with each row, even after a refusal: 3 + 1
        // = 4 for the readme answered with No, then 3 + 2 = 5.
        const std::size_t before = messages.Messages().size();
        if (c.answer)
            messages.Answer(c.answer);
        // Each addition from a folder of its own: two chosen files may share a name.
        const QString path = m_files.write(QStringLiteral("chosen%1/").arg(expected.size() + before) + QLatin1String(c.file), c.body);
        Add(*page, {path});
        if (*c.listed)
            expected << QLatin1String(c.listed);
        EXPECT_EQ(page->Files().Names(), expected);
        if (*c.message) {
            // Fatal on purpose: the next check reads the message at this index, which must exist.
            ASSERT_GT(messages.Messages().size(), before);
            EXPECT_TRUE(messages.Messages()[before].text.startsWith(QString::fromUtf8(c.message)))
                << messages.Messages()[before].text.toStdString();
        } else {
            EXPECT_EQ(messages.Messages().size(), before);
        }
    }
    EXPECT_TRUE(page->IsModified());
}

TEST_F(TranzitFilePageTest, SavingLinksNewFilesAndDeletesRemovedOnes)
{
    // The first page lives in a block of its own, so the second one loads from what was saved and
    // not from anything still held in memory.
    const TCreatedTranzitDoc doc = NewDoc();
    {
        const auto page = Open(doc.DocId);
        Add(*page, {Source(QStringLiteral("a.txt"), "one"), Source(QStringLiteral("b.txt"), "two")});
        // Adding puts files on the page's list; the links are looked for after this call has saved
        // the document.
        page->UpdateEdit();
        EXPECT_EQ(Linked(doc.DocId), QStringLiteral("a.txt,b.txt"));
    }
    // The id is read before the removal, since afterwards the name can no longer lead to the row.
    const int removed = Scalar(QStringLiteral("select f.file_id from doc_file df join files f on f.file_id = df.file_id "
                                              "where df.doc_id = %1 and f.file_name = 'a.txt'")
                                   .arg(doc.DocId))
                            .toInt();
    const auto page = Open(doc.DocId);
    ASSERT_EQ(page->Files().Names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // Row 0 is a.txt by the order asserted just above; in another order the wrong file would be
    // removed.
    page->frmFiles->Select({0});
    messages.Answer(IDYES);
    page->frmFiles->btDelFile->click();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Удалить выбранные файлы?"));
    page->UpdateEdit();
    EXPECT_EQ(Linked(doc.DocId), QStringLiteral("b.txt"));
    // Losing the link is not enough: the row in files must go too, or the content would stay
    // behind with no document.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_id = %1").arg(removed)).toInt(), 0);
    // The body took the recipient as the counterparty.
    EXPECT_EQ(Scalar(QStringLiteral("select contragent_code from tranzit_docs where tranzit_doc_id = %1")
                         .arg(doc.TranzitDocId))
                  .toString()
                  .trimmed(),
              QStringLiteral("MC0000100000"));
}

TEST_F(TranzitFilePageTest, ASendToEdoDocumentLosesItsMailTypeOnSaving)
{
    const TCreatedTranzitDoc doc = NewDoc();
    // Written straight to the row and before Open, so that the page loads a document which already
    // has a mail type.
    Exec(QStringLiteral("update tranzit_docs set mail_type = 'INT' where tranzit_doc_id = %1").arg(doc.TranzitDocId));
    const auto page = Open(doc.DocId);
    EXPECT_FALSE(page->SendToEDO->isChecked());
    // A click turns the box over, so the check above that it starts unchecked is what makes this a
    // switching on.
    page->SendToEDO->click();
    page->UpdateEdit();
    // The column must be null, not an empty string, which a comparison of texts would not tell
    // apart.
    EXPECT_TRUE(Scalar(QStringLiteral("select mail_type from tranzit_docs where tranzit_doc_id = %1").arg(doc.TranzitDocId))
                    .isNull());
}

TEST_F(TranzitFilePageTest, ADocumentWithoutFilesIsNotValidAndAPastValidityIsAnError)
{
    const TCreatedTranzitDoc doc = NewDoc();
    // The document is dated 16.12.2026 by NewDoc, so a validity ending on 01.01.2020 lies well
    // before it.
    Exec(QStringLiteral("update tranzit_docs set max_delivery_time = '2020-01-01' where tranzit_doc_id = %1")
             .arg(doc.TranzitDocId));
    const auto page = Open(doc.DocId);
    QString error;
    EXPECT_FALSE(page->ValidCheck(error));
    EXPECT_EQ(error, QStringLiteral("Документ должен содержать хотя бы один файл."));
    // The date is reported by SyntaxCheck, while the lack of files comes from ValidCheck; the two
    // have to be asked separately.
    EXPECT_TRUE(Check(*page, doc.DocId)
                    .contains(QStringLiteral("Дата окончания периода действия должна быть больше либо ровна дате формирования")));
    Add(*page, {Source(QStringLiteral("a.txt"), "one")});
    error.clear();
    // Valid now although the validity date is still in the past, as ValidCheck does not weigh it.
    EXPECT_TRUE(page->ValidCheck(error));
}

TEST_F(TranzitFilePageTest, AnUntypedDocumentToADepositoryUnitIsRefusedAndCleared)
{
    const TCreatedTranzitDoc doc = NewDoc();
    // The type stays KVB0STND; changing the recipient to a code beginning with KVB is enough to
    // bring on the refusal.
    Exec(QStringLiteral("update tranzit_docs set recipient_code = 'KVB000000001' where tranzit_doc_id = %1")
             .arg(doc.TranzitDocId));
    const auto page = Open(doc.DocId);
    EXPECT_TRUE(Check(*page, doc.DocId).contains(
        QStringLiteral("Отправка нетипизированных документов подразделениям КВБ отключена")));
    // The check has a side effect: besides reporting, it empties the recipient field, so the user
    // has to choose another.
    EXPECT_TRUE(page->ed_deposit_c->Text().isEmpty());
}

TEST_F(TranzitFilePageTest, AVotingDocumentsSubjectIsRebuiltFromIsinAndDate)
{
    const TCreatedTranzitDoc doc = NewDoc();
    // The subject is what makes this a voting document. It has to be in the row before the page
    // opens, because the ISIN and the date are read out of it on loading.
    Exec(QStringLiteral("update tranzit_docs set subject = 'CA_Instr_RU0009029540_01.12.2026' where tranzit_doc_id = %1")
             .arg(doc.TranzitDocId));
    const auto page = Open(doc.DocId);
    ASSERT_TRUE(page->IsStndVotingDoc());
    EXPECT_EQ(page->IsinCodeEdit->text(), QStringLiteral("RU0009029540"));
    EXPECT_EQ(page->ListDateEdit->Date(), QDate(2026, 12, 1));
    EXPECT_FALSE(page->cbSaveNrd->isEnabled());
    EXPECT_FALSE(page->IsinCodeEdit->ReadOnly());
    // Emptied to bring on the required-field message; the next typing fills it again, so saving
    // starts from a complete subject.
    TypeIntoEdit(page->IsinCodeEdit, QString());
    EXPECT_TRUE(Check(*page, doc.DocId).contains(RequiredFieldMessage(QStringLiteral("ISIN"))));
    TypeIntoEdit(page->IsinCodeEdit, QStringLiteral("RU000A0JX0J2"));
    page->UpdateEdit();
    // The ISIN is the new one and the date is the one loaded, so the subject is put together anew
    // from both fields and an untouched part is kept.
    EXPECT_EQ(Scalar(QStringLiteral("select subject from tranzit_docs where tranzit_doc_id = %1").arg(doc.TranzitDocId))
                  .toString(),
              QStringLiteral("CA_Instr_RU000A0JX0J2_01.12.2026"));
}

TEST_F(TranzitFilePageTest, ARegisterIsCheckedAndAnotherVersionTakenOnlyAfterYes)
{
    const TCreatedTranzitDoc doc = NewDoc(QStringLiteral("4RESTR08"));
    // The document is set to the newest format.
    Exec(QStringLiteral("update tranzit_docs set doc_version_id = 229 where tranzit_doc_id = %1").arg(doc.TranzitDocId));
    const auto page = Open(doc.DocId);
    ASSERT_EQ(page->DocType(), tdtRegister);
    ASSERT_EQ(page->cbPARTADVersion->currentText(), QStringLiteral("FCDR_13_01"));
    // Builds the smallest register the page can judge: a root, a version and optional extra
    // elements. The content is plain ASCII, so the bytes agree with the declared windows-1251. The
    // first piece must be a QByteArray, as two character pointers cannot be added.
    const auto reg = [](const char* root, const char* version, const char* extra = "") {
        return QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><") + root + "><version>" + version
               + "</version>" + extra + "</" + root + ">";
    };
    // An order of the 62nd kind, a file of another root: refused with their texts.
    Add(*page, {Source(QStringLiteral("r62.xml"),
                       reg("REGISTER_OF_SHAREHOLDERS", "FRD_07_01", "<corporate_action_reference_KVB>1</corporate_action_reference_KVB>"))});
    // The root is the right one for 4RESTR08; the corporate action reference inside it is what
    // makes the page refuse the file.
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Загрузка 62 распоряжения запрещена."));
    Add(*page, {Source(QStringLiteral("other.xml"), reg("REGISTER_OF_SHAREHOLDERS_LIST", "FRD_07_01"))});
    EXPECT_TRUE(messages.Texts().last().startsWith(QStringLiteral("Невозможно добавить файл (")));
    // Neither refused file may leave a trace, or the single place a register has would be taken
    // before the valid one comes.
    EXPECT_TRUE(page->Files().Names().isEmpty());
    // An older version: No leaves all as it was, Yes takes the file and its version.
    const QString older = Source(QStringLiteral("reg.xml"), reg("REGISTER_OF_SHAREHOLDERS", "FRD_07_01"));
    // The answer is queued before the file is added, because the question comes up while the click
    // is still running.
    messages.Answer(IDNO);
    Add(*page, {older});
    EXPECT_TRUE(messages.Texts().last().startsWith(
        QStringLiteral("Версия ПАРТАД выбранного файла \"FRD_07_01\" отличается от указанной в распоряжении \"FCDR_13_01\"")));
    EXPECT_TRUE(page->Files().Names().isEmpty());
    // After No the version must stay along with the list, so the page may not switch it before the
    // answer is known.
    EXPECT_EQ(page->cbPARTADVersion->currentText(), QStringLiteral("FCDR_13_01"));
    messages.Answer(IDYES);
    Add(*page, {older});
    EXPECT_EQ(page->Files().Names(), QStringList{QStringLiteral("reg.xml")});
    EXPECT_EQ(page->cbPARTADVersion->currentText(), QStringLiteral("FRD_07_01"));
    // A register takes one file only.
    EXPECT_FALSE(page->frmFiles->btAddFile->isEnabled());
    page->UpdateEdit();
    // The row started on version id 229. Saving writes 57, the id that belongs to the file's
    // FRD_07_01, so the change in the box reaches the database.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_version_id from tranzit_docs where tranzit_doc_id = %1").arg(doc.TranzitDocId))
                  .toInt(),
              57);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_files_dtl where tranzit_doc_id = %1").arg(doc.TranzitDocId))
                  .toInt(),
              1);
}

TEST_F(TranzitFilePageTest, AQuestionnaireTakesOneFileOfTheDatedMaskStoredZipped)
{
    const TCreatedTranzitDoc doc = NewDoc(QStringLiteral("FATCA"));
    const auto page = Open(doc.DocId);
    ASSERT_EQ(page->DocType(), tdtFATCA);
    Add(*page, {Source(QStringLiteral("form.zip"), "form")});
    // Fatal, because taking the last of an empty list on the next line is not allowed.
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_EQ(messages.Texts().last(),
              QStringLiteral("Имя файла \"form.zip\" не соответствует маске \"*FATCA_DD_MM_GGGG_HH_MM.zip\""));
    // Fits the mask piece by piece: any beginning, FATCA, then 01_12_2026 for the date and 10_30
    // for the time.
    const QString dated = QStringLiteral("ANKETA_FATCA_01_12_2026_10_30.zip");
    Add(*page, {Source(dated, "form")});
    EXPECT_EQ(page->Files().Names(), QStringList{dated});
    EXPECT_FALSE(page->frmFiles->btAddFile->isEnabled());
    // The archive holds the chosen file under its own name.
    QFile stored(page->Files().Entries().front().Copy);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Zip archives begin with the letters PK. The source held just the text "form" despite its
    // .zip name, so these bytes show that the page packed the file itself.
    EXPECT_TRUE(stored.read(2) == QByteArray("PK"));
}

TEST_F(TranzitFilePageTest, AFileOpensAsAPrivateCopyThatGoesWithTheDocument)
{
    TRecordingOpener opener;
    // The recording opener is a local object, so the former one is kept and put back at the end of
    // the test.
    IDesktopOpener* previous = SetDesktopOpener(&opener);
    const TCreatedTranzitDoc doc = NewDoc();
    // Declared outside the block, so that the path can still be checked after both windows are
    // gone.
    QString othersCopy;
    {
        const auto page = Open(doc.DocId);
        Add(*page, {Source(QStringLiteral("a.txt"), "stored text")});
        // Saved first, because the second window loads its list from the database and would not
        // find the file otherwise.
        page->UpdateEdit();
        // A second window on the same document opens the file too.
        const auto other = Open(doc.DocId);
        other->frmFiles->Select({0});
        other->frmFiles->btOpenFile->click();
        // Kept aside, as the next opening overwrites the path in the recorder.
        othersCopy = opener.opened;
        {
            page->frmFiles->Select({0});
            page->frmFiles->btOpenFile->click();
            EXPECT_EQ(QFileInfo(opener.opened).fileName(), QStringLiteral("a.txt"));
            EXPECT_EQ(opener.body, QByteArray("stored text"));
            EXPECT_TRUE(QFile::exists(opener.opened));
            // Both windows open the same stored file under the same name, so the copies must lie
            // in different folders for each window to delete its own.
            EXPECT_NE(opener.opened, othersCopy);
            // Closing the data is enough to remove the copy; the page object itself still exists
            // here.
            page->CloseData();
        }
        // Closing one window takes its own copy, never the other's.
        EXPECT_FALSE(QFile::exists(opener.opened));
        EXPECT_TRUE(QFile::exists(othersCopy));
    }
    // The second window was not closed by CloseData; its copy went when the page object was
    // destroyed at the end of the block.
    EXPECT_FALSE(QFile::exists(othersCopy));
    // A viewer that fails: told, and the copy goes at once.
    opener.fail = true;
    const auto page = Open(doc.DocId);
    page->frmFiles->Select({0});
    page->frmFiles->btOpenFile->click();
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Файл %1 невозможно открыть.").arg(opener.opened));
    // Nobody is viewing this copy, so it is removed on the failure and does not wait for the
    // window to close.
    EXPECT_FALSE(QFile::exists(opener.opened));
    SetDesktopOpener(previous);
}

TEST_F(TranzitFilePageTest, TheOpenDialogStartsOnTheFilterLastChosen)
{
    const TCreatedTranzitDoc doc = NewDoc();
    const auto page = Open(doc.DocId);
    // The user changes the filter during the first dialog. In the second one choose is 0, so
    // whatever startedOn shows then is what the page remembered.
    dialogs.choose = 3;
    Add(*page, {Source(QStringLiteral("a.xml"), "<a/>")});
    // The store is new for this test and holds no index, so the first dialog falls back to filter
    // 1.
    EXPECT_EQ(dialogs.startedOn, 1);
    dialogs.choose = 0;
    Add(*page, {Source(QStringLiteral("b.xml"), "<b/>")});
    EXPECT_EQ(dialogs.startedOn, 3);
    EXPECT_EQ(ParamStore()->GetPBNI(QStringLiteral("TRZT_FILE_ADD_FLT_IDX")), 3);
}

TEST_F(TranzitFilePageTest, TogglingTheEnvelopeAgainstTheDirectoryAsksAndAgainstTheTypeTells)
{
    // The order type's entry is put out of use so that it does not decide the envelope, and the
    // recipient is entered in the directory as closed. That leaves the directory's value as the
    // one a click goes against.
    Exec(QStringLiteral("update tedics set in_use = 'N' where ident_code = 'KVB0STND';"
                        "insert into tranzit_contragents (person_code, name, encrypted_type) values "
                        "('MC0000100000', 'Получатель', 'CLS')"));
    const TCreatedTranzitDoc doc = NewDoc();
    const auto page = Open(doc.DocId);
    // Reads the field anew at each call, so it shows the value after the latest click.
    const auto encrypted = [&] { return page->tblOrder().FieldByName(QStringLiteral("ENCRYPTED")).AsString(); };
    // Starts from closed, so the first click opens the envelope and goes against the directory.
    page->tblOrder().FieldByName(QStringLiteral("ENCRYPTED")).SetAsString(QStringLiteral("Y"));
    // Against the directory's closed envelope: No keeps it closed, Yes opens it.
    messages.Answer(IDNO);
    page->cbClosedEnvelope->click();
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_TRUE(messages.Texts().last().startsWith(
        QStringLiteral("В справочнике «Участники транзита» для данного получателя установлен способ отправки «Закрытый "
                       "конверт».")));
    EXPECT_EQ(encrypted(), QStringLiteral("Y"));
    // The click has already turned the box over when the question is asked, so after No both the
    // field and the box must be set back.
    EXPECT_TRUE(page->cbClosedEnvelope->isChecked());
    messages.Answer(IDYES);
    page->cbClosedEnvelope->click();
    EXPECT_EQ(encrypted(), QStringLiteral("N"));
    // The order type's own envelope is told and put back.
    Exec(QStringLiteral("insert into tedics (ident_code, envelope, in_use) values ('KVB0STND', 'OPN', 'Y') "
                        "on conflict (ident_code) do update set envelope = 'OPN', in_use = 'Y'"));
    // The type's entry was changed while the page was open, and this click already goes by it: the
    // value is looked up at the click, not kept from loading. No answer is queued, because the
    // message offers no choice.
    page->cbClosedEnvelope->click();
    EXPECT_EQ(messages.Texts().last(),
              QStringLiteral("Для данного документа доступен только способ отправки «Открытый конверт»"));
    EXPECT_EQ(encrypted(), QStringLiteral("N"));
    EXPECT_FALSE(page->cbClosedEnvelope->isChecked());
}

TEST_F(TranzitFilePageTest, TheFileTableClosesWhileTheRegisterPageHasRows)
{
    const TCreatedTranzitDoc doc = NewDoc(QStringLiteral("4RESTR08"));
    // The window's pages: this one and the register page after it.
    TfrmBaseOrderView registerPage;
    registerPage.UID = QStringLiteral("pg_RegisterOfShareholders");
    TOrderViewList pages;
    pages.Add(&registerPage);
    params.SetPBNB(QStringLiteral("TrzRegisterHasRows"), true);
    const auto page = Open(doc.DocId);
    // Open has already entered the page once without the list, so the page is entered again after
    // it is set, for the table to be judged with the register page present.
    page->BodyList = &pages;
    page->OnPageEnter();
    EXPECT_FALSE(page->frmFiles->isEnabled());
    QString error;
    // Valid without a single file, as the rows of the register page stand in for one.
    EXPECT_TRUE(page->ValidCheck(error)) << error.toStdString();
    params.SetPBNB(QStringLiteral("TrzRegisterHasRows"), false);
    // Changing the parameter does not reach the table by itself; the page looks at it on entering.
    page->OnPageEnter();
    EXPECT_TRUE(page->frmFiles->isEnabled());
    // Unhooked before the end of the test, so the page's destruction has no list to go through.
    page->BodyList = nullptr;
}

} // namespace
