#include "import/ConfirmationImporters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/rows/DocumentRows.h"
#include "xml/HtmlMeta.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kCheckResultLength = 256;
constexpr int kReasonLength = 254;

// The confirmations' folder with a delimiter.
QString ConfirmationFolder()
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("ConfirmationDir")));
}

// One file whose name begins with "c" (case ignored).
bool OneConfirmationFile(const TFileList& Files)
{
    return Files.Count() == 1 && QFileInfo(Files[0]).fileName().startsWith(QLatin1Char('c'), Qt::CaseInsensitive);
}

QByteArray UpperAscii(QByteArray bytes)
{
    for (char& c : bytes)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return bytes;
}

QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The child elements of the node with the name, in document order.
QList<xmlNodePtr> ChildrenNamed(xmlNodePtr node, const char* name)
{
    QList<xmlNodePtr> children;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && NodeName(child) == QLatin1String(name))
            children << child;
    return children;
}

// The temporary file of the extracted notice, removed however the import ends.
struct TRemovedFile
{
    QString path;
    ~TRemovedFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// TConfirmationImporter

bool TConfirmationImporter::ItsMyDocs(TFileList& Files)
{
    if (!OneConfirmationFile(Files))
        return false;
    QFile file(Files[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(Files[0], file.errorString()));
    return UpperAscii(file.read(7)) == QByteArrayLiteral("{\\RTF1\\");
}

void TConfirmationImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    MoveToImportDir(Files, false);
}

QString TConfirmationImporter::ImportDir()
{
    return ConfirmationFolder();
}

QString TConfirmationImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление о получении пакета ЭД");
}

// ---------------------------------------------------------------------------
// THTMConfirmationImporter

bool THTMConfirmationImporter::ItsMyDocs(TFileList& Files)
{
    if (!OneConfirmationFile(Files) || QFileInfo(Files[0]).suffix().compare(QLatin1String("htm"), Qt::CaseInsensitive) != 0)
        return false;
    const QString type = ReadHtmlDocType(Files[0]).toUpper();
    FError = type == QLatin1String("NOTICE_RECEPT_ERROR");
    return FError || type == QLatin1String("NOTICE_RECEPT");
}

void THTMConfirmationImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    if (FError)
        LogError(QStringLiteral("Уведомление об ошибке при обработке пакетов электронных документов"));
    try {
        TRemovedFile extracted{ExtractNoticeXml(Files[0])};
        TXMLDocHelper xml;
        xml.SetValidateOnParse(false);
        xml.LoadFromFile(extracted.path, true);
        const int messageId = SaveConfirmMessage(xml);
        for (const xmlNodePtr ped : ChildrenNamed(xml.Root(), "PED")) {
            const int packageId = SaveConfirmPackage(xml, ped, messageId);
            for (const xmlNodePtr file : ChildrenNamed(ped, "FILE"))
                SaveConfirmFile(xml, file, packageId);
        }
    } catch (const Exception& e) {
        LogAction(QStringLiteral("imp_order"), false,
                  QStringLiteral("Загрузка документа типа: %1, Ошибка: %2").arg(GetDocTypeName(), e.message()));
        LogError(e.message());
        throw;
    }
    MoveToImportDir(Files, false);
}

QString THTMConfirmationImporter::ExtractNoticeXml(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
    const QByteArray text = file.readAll();
    const QByteArray upper = UpperAscii(text);
    const QByteArray closing = QByteArrayLiteral("</NOTICE_RECEPT>");
    const qsizetype start = upper.indexOf("<?XML ");
    const qsizetype end = upper.indexOf(closing);
    if (start < 0 || end < 0 || end < start)
        throw Exception(QStringLiteral("Ошибка выделения XML части из файла: \"%1\"").arg(fileName));
    // The page's notice has two lines of its own layout after the declaration.
    QList<QByteArray> lines = text.mid(start, end + closing.size() - start).split('\n');
    if (lines.size() > 1)
        lines.remove(1, std::min<qsizetype>(2, lines.size() - 1));
    const QString temp = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
    const QString target = AddPathDelimiter(temp.isEmpty() ? QDir::tempPath() : temp)
                           + QFileInfo(fileName).completeBaseName() + QStringLiteral(".xml");
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(lines.join('\n')) < 0)
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(target, out.errorString()));
    return target;
}

QString THTMConfirmationImporter::GetCheckResult(TXMLDocHelper& xml, xmlNodePtr element, const QString& group)
{
    const xmlNodePtr checking = xml.NodeByName(element, group + QStringLiteral("/CHECKING"), 1);
    if (!checking)
        return QString();
    const QString result = xml.AttrText(checking, QStringLiteral("RESULT")) + QLatin1Char(' ')
                           + xml.GetText(checking, QStringLiteral("CAPTION"));
    return result.trimmed().left(kCheckResultLength);
}

int THTMConfirmationImporter::SaveConfirmMessage(TXMLDocHelper& xml)
{
    const xmlNodePtr root = xml.Root();
    const xmlNodePtr created = xml.NodeByName(root, QStringLiteral("TITLE/CREATE_TIME"), 1);
    QString mail;
    if (const xmlNodePtr title = xml.NodeByName(root, QStringLiteral("TITLE"), 1))
        for (const xmlNodePtr node : ChildrenNamed(title, "MAIL"))
            if (xml.AttrText(node, QStringLiteral("TYPE")) == QLatin1String("EMAIL")) {
                mail = NodeText(node);
                break;
            }
    const QString contragent = (xml.GetText(root, QStringLiteral("ENVELOPE/RECIPIENT/CONTRAGENT/CONTRAGENT_CODE"))
                                + QLatin1Char(' ')
                                + xml.GetText(root, QStringLiteral("ENVELOPE/RECIPIENT/CONTRAGENT/CONTRAGENT_NAME")))
                                   .trimmed();
    return GetParamValue(
               QStringLiteral("insert into confirm_messages (msg_type, recept_time, user_id, computer_name, contragent, "
                              "mail, subj) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6) returning msg_id"),
               {FError ? QStringLiteral("ERRH") : QStringLiteral("CONFH"),
                created ? QVariant(xml.GetStdDateTime(created)) : QVariant(),
                ParamStore()->GetPBNID(QStringLiteral("UserID"), 0), GetComputerNameStr(), contragent, mail,
                xml.GetText(root, QStringLiteral("TITLE/SUBJECT"))},
               {ftString, ftDateTime, ftInteger, ftString, ftString, ftString, ftString}, true)
        .toInt();
}

int THTMConfirmationImporter::SaveConfirmPackage(TXMLDocHelper& xml, xmlNodePtr ped, int messageId)
{
    return GetParamValue(QStringLiteral("insert into confirm_packages (msg_id, pkg_name, ped_id, val_doc_type, "
                                        "val_decrypt, val_unpack) values (:P0, :P1, :P2, :P3, :P4, :P5) returning pkg_id"),
                         {messageId, xml.GetText(ped, QStringLiteral("PED_NAME")),
                          TextOrNull(xml.AttrText(ped, QStringLiteral("PED_ID"))),
                          GetCheckResult(xml, ped, QStringLiteral("CHECK_TYPE")),
                          GetCheckResult(xml, ped, QStringLiteral("DECRYPTION")),
                          GetCheckResult(xml, ped, QStringLiteral("UNPACKING"))},
                         {ftInteger, ftString, ftString, ftString, ftString, ftString}, true)
        .toInt();
}

void THTMConfirmationImporter::SaveConfirmFile(TXMLDocHelper& xml, xmlNodePtr file, int packageId)
{
    ExecParamSQL(QStringLiteral("insert into confirm_files (pkg_id, cfile_fid, cfile_name, proc_result) "
                                "values (:P0, :P1, :P2, :P3)"),
                 {packageId, TextOrNull(xml.AttrText(file, QStringLiteral("FILE_ID"))),
                  xml.GetText(file, QStringLiteral("FILE_NAME")), GetCheckResult(xml, file, QStringLiteral("SIGN"))},
                 {ftInteger, ftString, ftString, ftString});
}

QString THTMConfirmationImporter::ImportDir()
{
    return ConfirmationFolder();
}

QString THTMConfirmationImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление о получении пакета ЭД");
}

// ---------------------------------------------------------------------------
// TBadOrderNoticeImporter

bool TBadOrderNoticeImporter::ItsMyDocs(TFileList& Files)
{
    if (Files.Count() == 0)
        return false;
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(Files[0], false);
    return xml.LoadWithoutErrors() && NodeName(xml.Root()) == QLatin1String("information")
           && xml.NodeExists(xml.Root(), QStringLiteral("line"));
}

void TBadOrderNoticeImporter::ImportDoc(TFileList& Files)
{
    TXMLDocHelper xml;
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(Files[0], true);
    QString errorText;
    for (xmlNodePtr line = xml.NodeByName(xml.Root(), QStringLiteral("line")); line; line = line->next) {
        if (line->type != XML_ELEMENT_NODE)
            continue;
        if (NodeName(line) != QLatin1String("line"))
            break;
        const QString text = NodeText(line);
        if (xml.AttrText(line, QStringLiteral("severity")).compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
            LogError(text);
            errorText += text;
        } else {
            Log(text);
        }
    }
    MoveToImportDir(Files, false);

    const QString orderFile = GetFileNameFromErrorText(errorText, QStringLiteral("[\\w]*\\.XML"));
    const QString packageFile = GetFileNameFromErrorText(errorText, QStringLiteral("[\\w]*\\.CRY"));
    const QString word = QStringLiteral("ошибка");
    const qsizetype at = errorText.indexOf(word);
    const QString reason = at < 0 ? QString() : errorText.mid(at + word.size(), kReasonLength);
    if (orderFile.isEmpty() || packageFile.isEmpty() || reason.isEmpty())
        return;
    // The notice writes the names in its own letter case.
    const int docId =
        GetParamValue(QStringLiteral("select df.doc_id from files f1 join doc_file df on f1.file_id = df.file_id "
                                     "join file_file ff on df.file_id = ff.file2_id join files f2 on ff.file1_id = f2.file_id "
                                     "where lower(f1.file_name) = lower(:P0) and f1.file_type = 'XML' "
                                     "and f2.file_type = 'PACKAGE' and lower(f2.file_name) = lower(:P1)"),
                      {orderFile, packageFile})
            .toInt();
    if (docId <= 0)
        return;
    ExecParamSQL(QStringLiteral("update orders set rejected = :P0 where doc_id = :P1"), {reason, docId},
                 {ftString, ftInteger});
    SetDocStatus(docId, TDocStatus::dsNAccept);
}

QString TBadOrderNoticeImporter::GetFileNameFromErrorText(const QString& errorText, const QString& pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::UseUnicodePropertiesOption);
    return expression.match(errorText).captured(0);
}

QString TBadOrderNoticeImporter::ImportDir()
{
    const QString folder = ParamStore()->GetPBNS(QStringLiteral("OrdersImportDir"));
    return AddPathDelimiter(folder.isEmpty() ? DocumentsPath() + QStringLiteral("Import") : folder);
}

QString TBadOrderNoticeImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление об ошибочных поручениях");
}
