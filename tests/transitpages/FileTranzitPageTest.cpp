// The packages and covering letters page ("trzfiles") on a copy of the
// chain's database: which slot a letter fills, the packages of the versions
// that carry a letter identifier, the package file found by its relation, by
// the import journal or not at all, letters of other documents left alone,
// and each page's own copies of the letters.
#include "pages/transit/FileTranzitPage.h"

#include "core/data/DBLib.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/XmlPreviews.h"
#include "pages/transit/TranzitLetterRules.h"

#include "../documents/CountersTestSupport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "PagePicture.h"

#include <gtest/gtest.h>

namespace {

// Pairs a letter's direction and the presence of a delivery time with the expected slot. The time
// changes the result for two directions only: KVB_TO_ORIG moves from the depository's slot to the
// recipient's, and RECIP_TO_KVB goes from no slot to the recipient's.
TEST(TranzitLetterRulesTest, EachDirectionFillsItsSlotByTheDeliveryTime)
{
    // The last two rows cover input that matches no direction. An empty state has no slot, and the
    // lower-case spelling shows that the comparison is case-sensitive.
    const struct
    {
        const char* state;
        bool deliveryTime;
        TLetterSlot slot;
    } cases[] = {
        {"ORIG_TO_KVB", false, TLetterSlot::Package},
        {"ORIG_TO_KVB", true, TLetterSlot::Package},
        {"KVB_TO_RECIP", false, TLetterSlot::Package},
        {"KVB_TO_RECIP", true, TLetterSlot::Package},
        {"KVB_TO_ORIG", false, TLetterSlot::DepositoryNotice},
        // A depository's notice that already tells the delivery is the recipient's.
        {"KVB_TO_ORIG", true, TLetterSlot::RecipientNotice},
        {"RECIP_TO_KVB", false, TLetterSlot::None},
        {"RECIP_TO_KVB", true, TLetterSlot::RecipientNotice},
        {"KVB_TO_RECIP_ERR", false, TLetterSlot::None},
        {"KVB_TO_RECIP_ERR", true, TLetterSlot::None},
        {"", false, TLetterSlot::None},
        {"orig_to_kvb", false, TLetterSlot::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterSlot(QString::fromLatin1(c.state), c.deliveryTime), c.slot) << c.state << c.deliveryTime;
}

TEST(TranzitLetterRulesTest, OnlyDescriptorsEightyFiveToEightySevenListTheirPackages)
{
    // 84 and 88 sit just outside the range on either side, and 411 is a distant value that the
    // page test below uses for a hidden grid.
    for (int id : {84, 85, 86, 87, 88, 411})
        EXPECT_EQ(ShowsPackageGrid(id), id >= 85 && id <= 87) << id;
    // A letter in the package slot is saved under the package's name. The two notices get the
    // fixed name Winf.xml, whether a package name is known or empty.
    EXPECT_EQ(LetterSaveName(TLetterSlot::Package, QStringLiteral("P1.zip")), QStringLiteral("P1.zip"));
    EXPECT_EQ(LetterSaveName(TLetterSlot::DepositoryNotice, QStringLiteral("P1.zip")), QStringLiteral("Winf.xml"));
    EXPECT_EQ(LetterSaveName(TLetterSlot::RecipientNotice, QString()), QStringLiteral("Winf.xml"));
}

// Records the previews asked for.
class TLetterPreviews final : public IXmlPreviews
{
public:
    QString shown;
    QString xsl;
    QString footer;
    QByteArray shownBody;
    // The letter is read during the call, so the test keeps its content even if the page later
    // removes its copy. The unnamed arguments are not recorded.
    void ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool, const QString& footerText,
                         const QString&, QObject*) override
    {
        shown = fileName;
        xsl = xslFileName;
        footer = footerText;
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            shownBody = file.readAll();
    }
    // The remaining previews do nothing, so a page that called one of them would leave the
    // recorded fields empty and the checks would fail.
    void ShowHTMLFilePreview(const QString&) override {}
    void CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*) override {}
    void ShowISODocumentPreview(const QString&, bool, int) override {}
};

// Builds transit documents straight in the database: versions with letter identifiers, letters as
// stored XML files, and packages tied to the letters in one of two ways. The page is then opened
// on the result.
class FileTranzitPageTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // The base class may have skipped or failed, and its return does not stop this function.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(m_files.file(QStringLiteral("temp")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_files.file(QStringLiteral("temp")));
        m_previousPreviews = SetXmlPreviews(&previews);
    }

    void TearDown() override
    {
        // The recorder is a member of the fixture, so the earlier service is put back before the
        // fixture goes away.
        SetXmlPreviews(m_previousPreviews);
        CountersDocumentsTest::TearDown();
    }

    // A transit document of the descriptor; its id.
    int NewDoc(int descriptor = 86)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-12-01 10:00:00', 'TRANZIT', '1', "
                                     "'SENT', 'WORK', 'N', 'Y') returning doc_id"))
            .toInt();
        Q_UNUSED(descriptor);
    }

    // A version of the document with its letter identifier (none when empty).
    void AddVersion(int docId, int descriptor, const char* guid, const char* originator, bool current)
    {
        // An empty identifier is turned into NULL by nullif, which makes a version without a
        // letter. The descriptor is stored here with the version, so this is where a test chooses
        // whether the grid is shown.
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                            "order_desc_id, letter_guid, originator_code, orig_conf_send_time) values (%1, '%2', 'N', "
                            "'N', 'N', %3, nullif('%4', ''), '%5', timestamp '2026-12-01 11:00:00')")
                 .arg(docId)
                 .arg(current ? QLatin1Char('Y') : QLatin1Char('N'))
                 .arg(descriptor)
                 .arg(QString::fromLatin1(guid), QString::fromLatin1(originator)));
    }

    int StoreFile(const QString& name, const QByteArray& body, bool zipped = true)
    {
        // The counter gives each file a folder of its own, such as src/1 and src/2. Letters often
        // share the name WINF.XML and would otherwise overwrite each other on disk.
        const QString path = m_files.write(QStringLiteral("src/%1/%2").arg(++m_count).arg(name), body);
        return AddToFiles(path, QStringLiteral("TRZT"), false, zipped);
    }

    // A letter of the direction for the identifier, linked to the document; its file id.
    int AddLetter(int docId, const char* state, const char* guid, bool deliveryTime, const char* name = "WINF.XML")
    {
        // The direction, the identifier and the delivery time exist only inside the XML. The
        // delivery element is left out altogether when the flag is false, so its absence is what
        // the rules see.
        const QByteArray body = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER STATE=\"") + state
                                + "\"><SERVICE_MARKS><LETTER_ID>" + guid + "</LETTER_ID>"
                                + (deliveryTime ? "<RECIPIENT_DELIV_TIME>2026-12-02T10:00:00</RECIPIENT_DELIV_TIME>" : "")
                                + "</SERVICE_MARKS></COVERING_LETTER>";
        const int fileId = StoreFile(QString::fromLatin1(name), body);
        // The link row holds just the document and the file, so the page has to read the letter
        // itself to learn which version it belongs to.
        Exec(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (%1, 'TRNZT_FILE', %2)")
                 .arg(docId)
                 .arg(fileId));
        return fileId;
    }

    // The first way to find a package: a direct relation with the package as file1_id and the
    // letter as file2_id.
    void ByRelation(int packageId, int letterId)
    {
        Exec(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (%1, %2, 'PED')")
                 .arg(packageId)
                 .arg(letterId));
    }

    void ByJournal(int packageId, int letterId)
    {
        // The second way goes through the import journal. The journal gives the package its own
        // package_id, which differs in meaning from the file id, and the letter's row must refer
        // to that new number.
        const int package =
            Scalar(QStringLiteral("insert into imp_packages (file_id) values (%1) returning package_id").arg(packageId)).toInt();
        Exec(QStringLiteral("insert into imp_files (package_id, file_id) values (%1, %2)").arg(package).arg(letterId));
    }

    std::unique_ptr<TfrmFileTranzit> Open(int docId)
    {
        auto page = std::make_unique<TfrmFileTranzit>();
        page->OpenBodyOrder(docId);
        return page;
    }

    // Lists the names in slot order: package, depository's notice, recipient's notice. A slot
    // without a name gives an empty string, so the position in the list still tells the slot.
    static QStringList Slots(const TPackageRow& row)
    {
        QStringList names;
        for (const TLetterRef& ref : row.Letters)
            names << ref.Name;
        return names;
    }

    TempDir m_files;
    TLetterPreviews previews;

private:
    IXmlPreviews* m_previousPreviews = nullptr;
    int m_count = 0;
};

// Puts the ways a letter can be matched into one document: by relation, by journal, with no
// package file, and from a foreign document that reuses the identifier G-1.
TEST_F(FileTranzitPageTest, TwoVersionsGiveTwoPackagesAndEachLetterFillsOnlyItsOwn)
{
    const int doc = NewDoc();
    AddVersion(doc, 86, "G-1", "MC0000900000", false);
    AddVersion(doc, 86, "G-2", "MC0000100000", true);
    // This version has no identifier, so three versions must give only two packages.
    AddVersion(doc, 86, "", "MC0000100000", false);
    const int sent = AddLetter(doc, "ORIG_TO_KVB", "G-1", false);
    ByRelation(StoreFile(QStringLiteral("P_SENT.zip"), "zip", false), sent);
    const int notice = AddLetter(doc, "KVB_TO_ORIG", "G-1", false, "winf.xml");
    ByJournal(StoreFile(QStringLiteral("P_NOTICE.zip"), "zip", false), notice);
    // The same direction as the notice above, but with a delivery time, so it belongs in the third
    // slot of G-2. The file name is again spelled in another case, which must not stop the letter
    // from being found.
    const int delivered = AddLetter(doc, "KVB_TO_ORIG", "G-2", true, "Winf.Xml");
    ByRelation(StoreFile(QStringLiteral("P_DELIV.p7s"), "zip", false), delivered);
    // A package letter whose package file is nowhere: its name stays empty.
    AddLetter(doc, "KVB_TO_RECIP", "G-2", false);
    // A letter of another document is never read, though it names this one's letter.
    const int other = NewDoc();
    // If this letter were read, its RECIP_TO_KVB state and delivery time would put P_OTHER in the
    // third slot of G-1, which is expected to be empty below.
    ByRelation(StoreFile(QStringLiteral("P_OTHER.zip"), "zip", false), AddLetter(other, "RECIP_TO_KVB", "G-1", true));

    auto page = Open(doc);
    EXPECT_EQ(page->TabName, QStringLiteral("Файлы"));
    ASSERT_EQ(page->Packages().size(), 2u);
    EXPECT_EQ(page->Packages()[0].LetterGuid, QStringLiteral("G-1"));
    EXPECT_EQ(page->Packages()[0].OriginatorCode, QStringLiteral("MC0000900000"));
    // Names are shown without their extension, so P_SENT.zip becomes P_SENT. The same holds for
    // P_DELIV.p7s in the next row.
    EXPECT_EQ(Slots(page->Packages()[0]), (QStringList{QStringLiteral("P_SENT"), QStringLiteral("P_NOTICE"), QString()}));
    EXPECT_EQ(Slots(page->Packages()[1]), (QStringList{QString(), QString(), QStringLiteral("P_DELIV")}));
    // The letter's working copy is named by its file id, so letters that share a name do not
    // collide in the page's folder.
    EXPECT_EQ(page->Packages()[0].Letters[0].FileName, QString::number(sent));
    EXPECT_EQ(page->grdLetters->rowCount(), 2);
    EXPECT_FALSE(page->pnlGrid->isHidden());

    page->SelectRow(1);
    // G-2 does have a package letter, but no package file was found for it, and its field is
    // disabled just like that of a slot with no letter.
    EXPECT_FALSE(page->edLetters[0]->isEnabled());
    EXPECT_FALSE(page->edLetters[1]->isEnabled());
    EXPECT_TRUE(page->edLetters[2]->isEnabled());
    EXPECT_EQ(page->edLetters[2]->text(), QStringLiteral("P_DELIV"));
    PagePicture(*page, QStringLiteral("transit-files-page.png"), QSize(900, 500));

    page->SelectRow(0);
    page->btView[0]->click();
    // The preview must receive the page's own copy, addressed by the file id inside its letter
    // folder.
    EXPECT_EQ(previews.shown, QDir(page->LetterFolder()).filePath(QString::number(sent)));
    EXPECT_TRUE(previews.shownBody.contains("ORIG_TO_KVB"));
    EXPECT_EQ(previews.footer, QStringLiteral("&d&b&bСтр. &p из &P"));
    QFile form(previews.xsl);
    // The style sheet must be a real file at the time of the preview, and it must be written for
    // covering letters.
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    EXPECT_TRUE(form.readAll().contains("COVERING_LETTER"));
}

// Descriptor 411 hides the list of packages, yet the letter is still loaded: the notice's field is
// enabled without the test selecting a row.
TEST_F(FileTranzitPageTest, AnotherDescriptorHidesTheGridAndANoticeIsSavedAsWinf)
{
    const int doc = NewDoc();
    AddVersion(doc, 411, "G-9", "MC0000900000", true);
    const int notice = AddLetter(doc, "KVB_TO_ORIG", "G-9", false);
    ByRelation(StoreFile(QStringLiteral("P9.zip"), "zip", false), notice);
    auto page = Open(doc);
    EXPECT_TRUE(page->pnlGrid->isHidden());
    EXPECT_TRUE(page->edLetters[1]->isEnabled());

    // Records the name the page proposes and answers with a path chosen by the test, so the
    // proposal and the written file can be checked separately.
    class TSaveAs final : public IFileDialogs
    {
    public:
        QString proposed, target;
        QStringList OpenFiles(const QString&, const QString&, bool) override { return {}; }
        QString SaveFile(const QString& name, const QString&, const QString&, const QString&, int&) override
        {
            proposed = name;
            return target;
        }
        QString SelectFolder(const QString&, const QString&) override { return {}; }
    } dialogs;
    dialogs.target = m_files.file(QStringLiteral("Winf.xml"));
    IFileDialogs* previous = SetFileDialogs(&dialogs);
    page->btSave[1]->click();
    // The dialogs object is local to this test, so the previous service is restored right after
    // the click and before any assertion that could leave the function early.
    SetFileDialogs(previous);
    EXPECT_EQ(dialogs.proposed, QStringLiteral("Winf.xml"));
    QFile saved(dialogs.target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // What is saved is the letter, not its package P9.zip, so the direction must be found in the
    // text.
    EXPECT_TRUE(saved.readAll().contains("KVB_TO_ORIG"));
}

// Both pages show the same letter under the same file id, so only separate folders keep their
// copies apart.
TEST_F(FileTranzitPageTest, TwoPagesOpenAtOnceKeepTheirOwnLetterCopies)
{
    const int doc = NewDoc();
    AddVersion(doc, 86, "G-1", "MC0000900000", true);
    const int letter = AddLetter(doc, "ORIG_TO_KVB", "G-1", false);
    ByRelation(StoreFile(QStringLiteral("P1.zip"), "zip", false), letter);
    auto first = Open(doc);
    auto second = Open(doc);
    ASSERT_FALSE(first->LetterFolder().isEmpty());
    EXPECT_NE(first->LetterFolder(), second->LetterFolder());
    const QString secondCopy = QDir(second->LetterFolder()).filePath(QString::number(letter));
    EXPECT_TRUE(QFile::exists(secondCopy));
    // Opening again or closing one page leaves the other's copy.
    first->OpenBodyOrder(doc);
    // The folder is read after the second opening, because reopening may have given the page a new
    // one.
    const QString firstFolder = first->LetterFolder();
    first.reset();
    EXPECT_FALSE(QDir(firstFolder).exists());
    EXPECT_TRUE(QFile::exists(secondCopy));
    // Viewing from the remaining page proves that its copy is still usable after the other page
    // and its folder are gone.
    second->btView[0]->click();
    EXPECT_TRUE(previews.shownBody.contains("G-1"));
}

} // namespace
