#pragma once

#include <QRect>

#include <utility>
#include <vector>

class QWidget;

// The tab order of a window's controls renumbered by their position: top to
// bottom, then left to right, positions compared in steps of 5 pixels.

struct TControlInfo
{
    QWidget* Control = nullptr;
    QRect Bounds;
};
using TControlsInfo = std::vector<TControlInfo>;

// A comes before B when it lies wholly above B (its top and bottom both
// smaller, cut to 5 pixels), or, neither being above the other, wholly to
// its left. -1, 0 or 1.
int CompareTabPositions(const QRect& a, const QRect& b);
// Sorts by CompareTabPositions; entries that compare equal keep their order.
void SortByTabPosition(TControlsInfo& info);

class ITabOrderAdapter
{
public:
    virtual ~ITabOrderAdapter() = default;
    virtual TControlsInfo GetControlsInfo(QWidget* root) = 0;
    virtual void UpdateTabOrders(QWidget* root, const TControlsInfo& info) = 0;
};

// The adapter over Qt widgets: the direct child widgets that take the focus
// by Tab, or hold such widgets, with their geometry (a widget that takes the
// focus itself is not looked into). Qt keeps one focus chain per window, so
// the orders given are gathered and put into the chain at once by Apply.
class TRuntimeAdapter : public ITabOrderAdapter
{
public:
    TControlsInfo GetControlsInfo(QWidget* root) override;
    void UpdateTabOrders(QWidget* root, const TControlsInfo& info) override;
    // The focus chain under root made to follow the orders given, depth first.
    void Apply(QWidget* root);

private:
    void Collect(QWidget* root, std::vector<QWidget*>& chain) const;

    std::vector<std::pair<QWidget*, std::vector<QWidget*>>> m_orders;
};

// Renumbers the tab order of the window's controls, level by level.
void ArrangeTabOrder(QWidget* form);
