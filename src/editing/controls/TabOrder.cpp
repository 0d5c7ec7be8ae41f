#include "editing/controls/TabOrder.h"

#include <QWidget>

#include <algorithm>

namespace {

// Cut to a multiple of 5 towards zero (the remainder keeps the sign of v).
int Cut(int v)
{
    return v - v % 5;
}

bool TakesPart(const QWidget* w)
{
    if (w->isWindow())
        return false;
    if (w->focusPolicy() & Qt::TabFocus)
        return true;
    const auto children = w->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* c) { return !c->isWindow() && (c->focusPolicy() & Qt::TabFocus); });
}

void Process(ITabOrderAdapter& adapter, QWidget* control)
{
    const TControlsInfo info = adapter.GetControlsInfo(control);
    if (info.empty())
        return;
    TControlsInfo sorted = info;
    SortByTabPosition(sorted);
    adapter.UpdateTabOrders(control, sorted);
    for (const TControlInfo& i : sorted)
        Process(adapter, i.Control);
}

} // namespace

int CompareTabPositions(const QRect& a, const QRect& b)
{
    const int aTop = Cut(a.top()), aBottom = Cut(a.bottom()), aLeft = Cut(a.left()), aRight = Cut(a.right());
    const int bTop = Cut(b.top()), bBottom = Cut(b.bottom()), bLeft = Cut(b.left()), bRight = Cut(b.right());
    if (aTop < bTop && aBottom < bBottom)
        return -1;
    if (aTop > bTop && aBottom > bBottom)
        return 1;
    if (aLeft < bLeft && aRight < bRight)
        return -1;
    if (aLeft > bLeft && aRight > bRight)
        return 1;
    return 0;
}

void SortByTabPosition(TControlsInfo& info)
{
    std::stable_sort(info.begin(), info.end(), [](const TControlInfo& a, const TControlInfo& b) {
        return CompareTabPositions(a.Bounds, b.Bounds) < 0;
    });
}

TControlsInfo TRuntimeAdapter::GetControlsInfo(QWidget* root)
{
    TControlsInfo info;
    if (!root)
        return info;
    if (root != root->window() && (root->focusPolicy() & Qt::TabFocus))
        return info;
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (TakesPart(child))
            info.push_back({child, child->geometry()});
    return info;
}

void TRuntimeAdapter::UpdateTabOrders(QWidget* root, const TControlsInfo& info)
{
    std::vector<QWidget*> order;
    for (const TControlInfo& i : info)
        order.push_back(i.Control);
    m_orders.emplace_back(root, std::move(order));
}

void TRuntimeAdapter::Collect(QWidget* root, std::vector<QWidget*>& chain) const
{
    const auto it = std::find_if(m_orders.begin(), m_orders.end(), [&](const auto& o) { return o.first == root; });
    if (it == m_orders.end())
        return;
    for (QWidget* w : it->second) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.push_back(w);
        else
            Collect(w, chain);
    }
}

void TRuntimeAdapter::Apply(QWidget* root)
{
    std::vector<QWidget*> chain;
    Collect(root, chain);
    // Qt leaves the chain alone where the second control already follows the first
    // among the focusable widgets, counting round the end of the window; the window
    // would then still open on the control made first. While the order is set the
    // window counts as focusable, so that the chain starts where the order says.
    QWidget* window = root->window();
    const Qt::FocusPolicy policy = window->focusPolicy();
    if (!(policy & Qt::TabFocus))
        window->setFocusPolicy(Qt::StrongFocus);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    window->setFocusPolicy(policy);
}

void ArrangeTabOrder(QWidget* form)
{
    if (!form)
        return;
    TRuntimeAdapter adapter;
    Process(adapter, form);
    adapter.Apply(form);
}
