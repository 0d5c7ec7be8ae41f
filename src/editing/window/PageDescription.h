#pragma once

#include "core/Exceptions.h"
#include "editing/controls/PageBuilder.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class QWidget;
class IPageRules;

// A document page described by data: its panels and fields in constant
// tables, read by one generic page (TfrmDescribedPage). A later format
// version is a delta over its base description: fields and panels added,
// removed, moved, made optional or required, panels shown or hidden.

// How a panel lays out what it holds.
enum class TPanelKind {
    Column,    // one under another; a caption, when given, bold above them
    Row,       // side by side, each caption above its control
    Group,     // a framed group with its caption, a row inside
    Collapse,  // a block that folds to its caption, one under another inside
    Caption,   // a bold caption line between rows
    Separator, // a sunken line between rows
};

struct TPanelDesc
{
    const char* name = "";
    TPanelKind kind = TPanelKind::Row;
    const char* caption = "";
    // The panel it stands in; empty: the page itself.
    const char* parent = "";
    // Its place among the parent's panels and fields (smaller first).
    int order = 0;
    bool hidden = false;
};

enum class TFieldKind { Text, Code, Date, Decimal, Check, Combo, Frame };

// How a field is required: not; painted in the required colour (the
// descriptor's required rules apply to it); or declared as a check with its text.
enum class TRequired { No, Painted, Declared };

struct TFieldDesc
{
    // The control's object name.
    const char* name = "";
    // The body column it is bound to; empty: none.
    const char* column = "";
    // The caption above it (of a check box: its text).
    const char* caption = "";
    TFieldKind kind = TFieldKind::Text;
    const char* panel = "";
    int order = 0;
    // Columns of its row it spans.
    int span = 1;
    // The maximum length of the text (a code edit: of the code).
    int length = 0;
    // --- code edits ---
    const char* codeField = "";
    const char* nameField = "";
    const char* dialogCaption = "";
    // The lookup statement; one with parameters gets its values from the page's rules.
    const char* sql = "";
    const char* notFound = "";
    const char* codeCaption = "Код";
    const char* nameCaption = "Наименование";
    // The object name of the box showing the code's name beside it; empty: none.
    const char* nameEdit = "";
    bool keepCase = false;
    bool hideName = false;
    std::span<const PageBuilder::TLookupColumn> columns{};
    // The code is typed only: no lookup button (and no dialog).
    bool noButton = false;
    // The text typed is not looked up as it is typed, only when the edit is left.
    bool noFastFind = false;
    // --- decimal edits ---
    int precision = 0;
    int scale = 0;
    // --- check boxes ---
    const char* checked = "Y";
    const char* unchecked = "N";
    // --- combo boxes: items and the values stored, "|" between them ---
    const char* items = "";
    const char* values = "";
    // A text may be typed besides the items (at most length characters).
    bool editable = false;
    // --- frames: makes the frame ---
    QWidget* (*make)(QWidget* parent) = nullptr;
    // Takes the room its panel leaves.
    bool stretch = false;
    // --- rules ---
    TRequired required = TRequired::No;
    bool readOnly = false;
    // Digits only.
    bool numeric = false;
    const char* allowedChars = "";
    // A text of exactly this many characters, when given.
    int exactLength = 0;
    // The caption the declared checks name; empty: caption.
    const char* checkCaption = "";
    // The value a new body takes when the field may take a default.
    const char* defaultValue = "";
};

// A change a delta makes to a field or panel of its base.
enum class TChangeKind {
    Remove,   // a field or panel
    Move,     // a field or panel to another panel or place
    Require,  // a field required otherwise (made optional with TRequired::No)
    Hide,     // a panel
    Show,     // a panel
    Relookup, // a code edit's statement, name field and name caption (those given)
};
struct TDescChange
{
    TChangeKind kind = TChangeKind::Remove;
    const char* name = "";
    // Require: how the field is required from now on.
    TRequired required = TRequired::No;
    // Move: the new panel (empty: the same) and place.
    const char* panel = "";
    int order = 0;
    // Relookup: what changes.
    const char* sql = "";
    const char* nameField = "";
    const char* nameCaption = "";
};

// A page's own description or a format version's delta over its base.
struct TPageTable
{
    const char* id = "";
    // A delta names its base (its id); a page of its own none.
    const char* base = "";
    const char* table = "";
    const char* tabCaption = "";
    std::span<const TPanelDesc> panels{};
    std::span<const TFieldDesc> fields{};
    std::span<const TDescChange> changes{};
    // The page's rules; a delta without its own keeps its base's.
    const IPageRules* rules = nullptr;
};

// A description read: a page's table with every delta of its chain applied.
struct TPageDescription
{
    QString id;
    QString table;
    QString tabCaption;
    std::vector<TPanelDesc> panels;
    std::vector<TFieldDesc> fields;
    const IPageRules* rules = nullptr;

    const TFieldDesc* Field(const QString& name) const;
    const TPanelDesc* Panel(const QString& name) const;
    // The panels and fields of the panel in their order (fields' names after "field:").
    QStringList Contents(const QString& panel) const;
};

// A delta that names what its base lacks, or a base that is not among the tables.
ZELT_DECLARE_EXCEPTION(EPageDescriptionError, Exception);

// The description of the page id among the tables (its bases with it), each
// delta applied over its base in turn.
TPageDescription ReadPageDescription(std::span<const TPageTable* const> tables, const QString& id);
