#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QRecursiveMutex;

// Named text values with typed access: the program's settings ("Params" of the
// INI file in the profile folder), a window's layout, a document's parameters.
// Names are compared without regard to case. Booleans are stored as "yes"/"no",
// dates as dd.mm.yyyy. Every operation is safe from several threads at once.
class TParamStore
{
public:
    TParamStore();
    virtual ~TParamStore();
    TParamStore(const TParamStore&) = delete;
    TParamStore& operator=(const TParamStore&) = delete;

    // The value; empty when absent.
    QString GetPBNS(const QString& name) const;
    // True when the value is "yes" in any case; False otherwise and when absent.
    bool GetPBNB(const QString& name) const;
    // The value as an integer; EConvertError when absent or not an integer.
    int GetPBNI(const QString& name) const;
    // The value as an integer; the default when absent or not an integer.
    int GetPBNID(const QString& name, int defaultValue) const;
    // The value as a date (dd.mm.yyyy, else the program's short date format); EConvertError when neither.
    QDate GetPBND(const QString& name) const;
    // The value as a date; the default when absent or not a date.
    QDate GetPBNDD(const QString& name, const QDate& defaultValue) const;
    // The value as date and time ("dd.mm.yyyy h:mm:ss", the time optional); EConvertError when not.
    QDateTime GetPBNDT(const QString& name) const;

    // Sets the value; an empty text removes the entry. A new entry is persistent.
    void SetPBNS(const QString& name, const QString& value);
    // "yes" or "no".
    void SetPBNB(const QString& name, bool value);
    // The decimal text.
    void SetPBNI(const QString& name, int value);
    // dd.mm.yyyy; a null date removes the entry.
    void SetPBND(const QString& name, const QDate& value);
    // "dd.mm.yyyy h:mm:ss", the time left out at midnight; a null value removes the entry.
    void SetPBNDT(const QString& name, const QDateTime& value);

    // For an existing entry: True makes it written back, False keeps it for the
    // current run only; nothing for an absent name.
    void SetPersistent(const QString& name, bool persistent);
    // True when the entry is written back; EAssertionFailed "List index out of bounds" when absent.
    bool IsPersistent(const QString& name) const;
    // The entry's position; -1 when absent.
    int IndexOfName(const QString& name) const;
    // The names of all entries, in order.
    QStringList Names() const;
    // The number of entries.
    int Count() const;

protected:
    struct Entry
    {
        QString name;
        QString value;
        bool sessionOnly = false;
    };
    // The store's one lock; descendants hold it around compound operations.
    QRecursiveMutex& Mutex() const;
    // Copies of the entries that are written back, in order.
    std::vector<Entry> PersistentEntries() const;
    // Appends loaded name/value pairs (a name already present is skipped).
    void AddLoaded(const std::vector<std::pair<QString, QString>>& values);
    // Removes the entry of that name, if any.
    void RemoveEntry(const QString& name);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// A store over one section of an INI file: loaded at creation, the section
// rewritten from the persistent entries when the store is destroyed.
class TINIParamStore : public TParamStore
{
public:
    TINIParamStore(const QString& iniFileName, const QString& sectionName);
    ~TINIParamStore() override;

    const QString& IniFileName() const { return FIniFileName; }
    const QString& IniSectionName() const { return FIniSectionName; }

    // Writes the section now: its old lines are replaced by every persistent
    // entry; other sections and lines of the file stay. The file is replaced
    // whole (never left half-written). False when it cannot be written.
    bool UpdateFile() const;

protected:
    // Fills defaults after loading; descendants call their own from their constructor.
    virtual void SetDefaults() {}

private:
    QString FIniFileName;
    QString FIniSectionName;
};

// The program's settings store ("Params" of the INI file named like the program
// in the profile folder), with the program's defaults.
class TZELTParamStore : public TINIParamStore
{
public:
    // Over GetIniFileName(), section "Params".
    TZELTParamStore();
    TZELTParamStore(const QString& iniFileName, const QString& sectionName);

protected:
    void SetDefaults() override;
};

// A rectangle by its edges.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// A window's layout (position, column widths and named values) in its section
// of the layout file (named like the program, extension ".grd").
class TWindowPositionStore : public TINIParamStore
{
public:
    // The window's section of GetGridSettingsFileName().
    explicit TWindowPositionStore(const QString& windowName);
    TWindowPositionStore(const QString& windowName, const QString& fileName);

    // Reads position and column widths from the loaded values; malformed ones count as not stored.
    void ReadData();
    // Writes position and column widths into the file at once (keys of what is not stored are deleted).
    void WriteData();

    void SetWindowPosition(const TRect& rect);
    TRect WindowPosition() const;
    bool PositionStored() const;
    // Sets the number of columns (widths kept, new ones 0); below 1: no columns stored.
    void SetColumnCount(int count);
    // The number of columns; 0 while none are stored.
    int ColumnCount() const;
    bool ColumnsStored() const;
    // Sets the widths from "w1,w2,..."; EConvertError (store unchanged) for a word that is no integer.
    void SetColumnWidths(const QString& text);
    // The width of a column; 0 while none are stored or for an index outside.
    int GetColumnWidth(int index) const;

private:
    int FColumnCount = 0;
    bool FColumnsStored = false;
    bool FPositionStored = false;
    TRect FWindowPosition;
    std::vector<int> FColumnWidths;
};

// Profile paths, fixed by InitProfilePaths; each ends with "/".

// Decides where the profile, documents and temporary folders are and creates
// them: "ZeltPathSettings.ini" beside the program (section "Paths": ProfilePath,
// DocumentsPath, TempPath) names any of them; the rest are the user's local
// data, documents and temporary folders + GetProfileSubFolder(). exeFileName:
// the program's file (empty: the running program).
void InitProfilePaths(const QString& exeFileName = QString());
// Forgets the profile paths (the running program's file counts again).
void ClearProfilePaths();
QString ProfilePath();
QString DocumentsPath();
QString TempPath();

// The program's file, full path.
QString GetExeFileName();
// The program's file name without folder, extension replaced (ext with its dot: ".ini").
QString GetExeFileNameWithExt(const QString& ext);
// The data-link file: the program's full path with ".udl".
QString GetUdlFileName();
// The settings, layout and log files in the profile folder.
QString GetIniFileName();
QString GetGridSettingsFileName();
QString GetLogFileName();

// "Data Source" and "Initial Catalog" of the data-link file (empty when absent).
void ReadUdlDataSource(QString& dataSource, QString& initialCatalog);
// "KVB/<data source>/<catalog>/" of the data-link file, each name made a single
// safe folder name (ReplaceInvalidFileNameChars); an empty name is left out.
QString GetProfileSubFolder();
QString GetProfileSubFolder(const QString& dataSource, const QString& initialCatalog);
// Creates the folder with its missing parents; errors are ignored.
void ForceFolder(const QString& folder);

// The program's settings store (nullptr until one is installed).
TZELTParamStore* ParamStore();
// Installs the program's settings store; the previous one is destroyed (and so written back).
void SetParamStore(std::unique_ptr<TZELTParamStore> store);
