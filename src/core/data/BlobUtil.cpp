#include "core/data/BlobUtil.h"

#include "core/data/DataSet.h"
#include "core/files/ZipComponent.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString CompressedFieldName = QStringLiteral("compressed");

// An empty BLOB must stay distinguishable from NULL all the way to the database:
// the driver binds a null byte array as NULL.
QByteArray NonNull(QByteArray bytes)
{
    if (bytes.isNull())
        return QByteArray("", 0);
    return bytes;
}


// A target file written under a temporary name in its folder and put in place
// only by Commit, so that an existing file survives every failure.
class TTargetFile
{
public:
    explicit TTargetFile(const QString& fileName)
        : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Не удалось создать файл «%1»: %2").arg(fileName, m_file.errorString()));
    }
    QIODevice& Device() { return m_file; }
    void Write(const QByteArray& bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            Fail();
    }
    void Commit()
    {
        if (!m_file.commit())
            Fail();
    }

private:
    [[noreturn]] void Fail()
    {
        const QString error = m_file.errorString();
        m_file.cancelWriting();
        throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(m_file.fileName(), error));
    }

    QSaveFile m_file;
};

// The browse-state rule: a browsing dataset is put into edit state by Begin and
// brought back by Post or Cancel; when the routine fails in between, the edit is
// cancelled. A routine that only reads does not edit an empty dataset, which
// would insert a blank row.
class TBrowseEdit
{
public:
    explicit TBrowseEdit(TDataSet& dataSet)
        : m_dataSet(dataSet)
        , m_wasBrowsing(dataSet.State() == dsBrowse)
    {
    }
    ~TBrowseEdit()
    {
        if (!m_entered)
            return;
        try {
            m_dataSet.Cancel();
        } catch (...) {
        }
    }
    TBrowseEdit(const TBrowseEdit&) = delete;
    TBrowseEdit& operator=(const TBrowseEdit&) = delete;

    void Begin(bool reading)
    {
        if (!m_wasBrowsing || (reading && m_dataSet.IsEmpty()))
            return;
        m_dataSet.Edit();
        m_entered = true;
    }
    void Post()
    {
        if (m_entered)
            m_dataSet.Post();
        m_entered = false;
    }
    void Cancel()
    {
        if (m_entered)
            m_dataSet.Cancel();
        m_entered = false;
    }
    // Leaves the dataset in the edit state it was put in.
    void Keep() { m_entered = false; }

private:
    TDataSet& m_dataSet;
    bool m_wasBrowsing;
    bool m_entered = false;
};

int BytesToBlob(TDataSet& dataSet, const QByteArray& bytes, const QString& fieldName)
{
    if (!dataSet.Active())
        return ERROR_TABLE_NOT_ACTIVE;
    TField* field = dataSet.FindField(fieldName);
    if (!field)
        return ERROR_FIELD_NOT_FOUND;
    TBrowseEdit edit(dataSet);
    edit.Begin(false);
    field->SetAsBytes(NonNull(bytes));
    edit.Post();
    return ERROR_NOERRORS;
}

// Hands the bytes of the field in the current row to write, under the
// browse-state rule, then posts the edit (post) or cancels it. A missing field
// leaves the dataset in the edit state it was put in.
template <class Write>
int ReadBlobField(TDataSet& dataSet, const QString& fieldName, bool post, Write write)
{
    if (!dataSet.Active())
        return ERROR_TABLE_NOT_ACTIVE;
    TBrowseEdit edit(dataSet);
    edit.Begin(true);
    const TField* field = dataSet.FindField(fieldName);
    if (!field) {
        edit.Keep();
        return ERROR_FIELD_NOT_FOUND;
    }
    write(field->AsBytes());
    if (post)
        edit.Post();
    else
        edit.Cancel();
    return ERROR_NOERRORS;
}

int BlobToFileImpl(TDataSet& dataSet, const QString& fileName, const QString& fieldName, bool post)
{
    TTargetFile target(fileName);
    const int result = ReadBlobField(dataSet, fieldName, post, [&](const QByteArray& bytes) { target.Write(bytes); });
    if (result == ERROR_NOERRORS)
        target.Commit();
    return result;
}

} // namespace

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(fileName, file.errorString()));
    return NonNull(std::move(bytes));
}

int FileToBlob(TDataSet& dataSet, const QString& fileName, const QString& fieldName)
{
    const QByteArray bytes = ReadFileBytes(fileName);
    return BytesToBlob(dataSet, bytes, fieldName);
}

int StreamToBlob(TDataSet& dataSet, QIODevice& stream, const QString& fieldName)
{
    if (!stream.isSequential())
        stream.seek(0);
    return BytesToBlob(dataSet, stream.readAll(), fieldName);
}

int BlobToFile(TDataSet& dataSet, const QString& fileName, const QString& fieldName)
{
    return BlobToFileImpl(dataSet, fileName, fieldName, false);
}

int BlobToNewFile(TDataSet& dataSet, const QString& fileName, const QString& fieldName)
{
    return BlobToFileImpl(dataSet, fileName, fieldName, true);
}

int BlobToStream(TDataSet& dataSet, std::unique_ptr<QBuffer>& stream, const QString& fieldName)
{
    if (stream)
        throw EAssertionFailed(QStringLiteral("параметр Stream должен быть = nil"));
    stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    QBuffer& buffer = *stream;
    return ReadBlobField(dataSet, fieldName, true, [&](const QByteArray& bytes) {
        buffer.write(bytes);
        buffer.seek(0);
    });
}

int CopyBlobField(TDataSet& source, const QString& sourceFieldName, TDataSet& target,
                  const QString& targetFieldName)
{
    if (!source.Active() || !target.Active())
        return ERROR_TABLE_NOT_ACTIVE;
    TField* targetField = target.FindField(targetFieldName);
    const TField* sourceField = source.FindField(sourceFieldName);
    if (!targetField || !sourceField)
        return ERROR_FIELD_NOT_FOUND;
    TBrowseEdit targetEdit(target);
    targetEdit.Begin(false);
    if (source.State() == dsBrowse && !source.IsEmpty())
        source.Edit();
    // Read before the target is written: source and target may be one field.
    const bool sourceNull = sourceField->IsNull();
    const QByteArray bytes = sourceField->AsBytes();
    if (sourceNull)
        targetField->Clear();
    else
        targetField->SetAsBytes(NonNull(bytes));
    targetEdit.Post();
    return ERROR_NOERRORS;
}

void ZipFileToBlob(TDataSet& dataSet, const QString& fileName, const QString& fieldName)
{
    const QByteArray content = ReadFileBytes(fileName);
    // Zipped in memory: no temporary archive whose name another zip could take.
    const QByteArray archive = TZipComponent().ZipBytes(content, QFileInfo(fileName).fileName());
    if (!dataSet.Active())
        throw Exception(BlobErrorCodeName(ERROR_TABLE_NOT_ACTIVE));
    TField* field = dataSet.FindField(fieldName);
    if (!field)
        throw Exception(BlobErrorCodeName(ERROR_FIELD_NOT_FOUND));
    // The archive and its mark go in one post: a reader never sees one without the other.
    TBrowseEdit edit(dataSet);
    edit.Begin(false);
    field->SetAsBytes(archive);
    if (TField* compressed = dataSet.FindField(CompressedFieldName))
        compressed->SetAsString(QStringLiteral("Y"));
    edit.Post();
}

void SaveBlobToFile(TDataSet& dataSet, const QString& fileName, const QString& fieldName)
{
    TTargetFile target(fileName);
    BlobToStreamUnzipped(dataSet, target.Device(), fieldName);
    target.Commit();
}

void BlobToStreamUnzipped(TDataSet& dataSet, QIODevice& stream, const QString& fieldName)
{
    if (!dataSet.Active())
        dataSet.Open();
    TBrowseEdit edit(dataSet);
    edit.Begin(true);
    const TField* field = dataSet.FindField(fieldName);
    if (!field)
        throw Exception(QStringLiteral("Не найдено поле «%1»").arg(fieldName));
    if (field->IsNull())
        throw EZipBLOBException(QStringLiteral("В поле «%1» не найден файл архива").arg(fieldName));
    // A component of its own: the thread's component may hold another caller's archive.
    TZipComponent zip;
    zip.SetArchiveBytes(field->AsBytes());
    int count = 0;
    try {
        count = zip.ReadZip();
    } catch (const EZipError& e) {
        if (e.kind() == EZipError::Other)
            throw;
    }
    if (count == 0)
        throw EZipBLOBException(QStringLiteral("Содержимое поля %1 не является zip-архивом").arg(fieldName));
    if (count > 1)
        throw EZipBLOBMoreThanOneFileException(
            QStringLiteral("Поле %1 содержит zip-архив, в котором более одного файла").arg(fieldName));
    // The entry's stored name only picks the entry; it never becomes a path.
    int unzipped = 0;
    try {
        unzipped = zip.UnZipToStream(stream, zip.FullName(0));
    } catch (const EZipError& e) {
        if (e.kind() == EZipError::Other)
            throw;
    }
    if (unzipped != 1)
        throw EZipBLOBException(
            QStringLiteral("Поле %1 содержит повреждённый или некорректный zip-архив.").arg(fieldName));
    zip.ClearZip();
    edit.Post();
}

QString BlobErrorCodeName(int code)
{
    switch (code) {
    case ERROR_NOERRORS: return QStringLiteral("ERROR_NOERRORS");
    case ERROR_TABLE_NOT_ACTIVE: return QStringLiteral("ERROR_TABLE_NOT_ACTIVE");
    case ERROR_FIELD_NOT_FOUND: return QStringLiteral("ERROR_FIELD_NOT_FOUND");
    default: return QString();
    }
}

QString BlobErrorText(int code)
{
    switch (code) {
    case ERROR_NOERRORS: return QStringLiteral("ошибок нет");
    case ERROR_TABLE_NOT_ACTIVE: return QStringLiteral("таблица не активна");
    case ERROR_FIELD_NOT_FOUND: return QStringLiteral("поле не найдено");
    case 3: return QStringLiteral("ERROR_OPEN_OPEN");
    case 4: return QStringLiteral("пустое поле");
    default: return QStringLiteral("неизвестный код ошибки: ") + QString::number(code);
    }
}

void CheckBlobResult(int code)
{
    if (code != ERROR_NOERRORS)
        throw Exception(QStringLiteral("BLOB error: ") + BlobErrorText(code));
}
