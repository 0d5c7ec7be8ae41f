#pragma once

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// One state of the colour list: its code, description and colour number (a
// colour integer, blue, green and red bytes from high to low; empty for none).
struct TStateColour
{
    QString code;
    QString description;
    QString colour;
};

// The colour number of a colour; empty for white, which means "no colour".
QString ColourNumber(const QColor& colour);
// The colour of a number; invalid for an empty or unreadable one.
QColor ColourOfNumber(const QString& number);
// The colour lines "CODE=number" after the states' colours: a state's line
// set to its colour, or removed when it has none; other lines stay.
QStringList ApplyStateColours(QStringList lines, const QList<TStateColour>& states);
// Stores the lines for the user in user_props CUSTOMCOLORS, as one text of
// the lines separated by blanks: updates the row, or inserts it the first time.
void SaveCustomColors(int userId, const QStringList& lines);

// "Настройка цветов": the states with the colour of each, changed by a double
// click; OK stores the colours for the current user.
class TChangeColorsForm : public QDialog
{
    Q_OBJECT

public:
    // The colour lines the main window uses now.
    explicit TChangeColorsForm(const QStringList& lines, QWidget* parent = nullptr);

    // Opens the window over the lines; on OK stores them and answers them.
    static std::optional<QStringList> Execute(const QStringList& lines, QWidget* parent = nullptr);

    // The colour dialog at a colour; nothing when cancelled (tests give theirs).
    std::function<std::optional<QColor>(const QColor&)> ChooseColour;

    // The colour dialog for the row; its answer becomes the row's colour.
    void EditRow(QTreeWidgetItem* item);
    QList<TStateColour> States() const;
    QStringList Lines() const { return FLines; }

    QTreeWidget* tlStates = nullptr;

public slots:
    void accept() override;

private:
    void Fill();
    void Paint(QTreeWidgetItem* item);

    QStringList FLines;
};
