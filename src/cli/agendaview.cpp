/*
 * Keeps the expansion state of a date tree across rebuilds, keyed by each day's time stamp,
 * because the nodes themselves are replaced. Expansion is recorded twice, in the set and in the
 * node's picture, and Expand keeps the two in step.
 */
#include "agendaview.h"

QString StateMarkWord(int stateMark) {
    switch (stateMark) {
    case MARK_DONE:
        return QStringLiteral("done");
    case MARK_OVERDUE:
        return QStringLiteral("overdue");
    case MARK_UPCOMING:
        return QStringLiteral("upcoming");
    case MARK_URGENT:
        return QStringLiteral("urgent");
    case MARK_HIGH:
        return QStringLiteral("high");
    case MARK_MEDIUM:
        return QStringLiteral("medium");
    case MARK_LOW:
        return QStringLiteral("low");
    default:
        return QString();
    }
}

void CAgendaView::Expand(CDateNode& node) {
    m_expandedDays.insert(node.day.GetTime());
    node.picture = ToggledDayPicture(node.picture, true);
}

void CAgendaView::ShowTree(CDateTree tree) {
    // The days expanded before stay expanded; so is the day of the node to select.
    const std::set<int32_t> expandedBefore = std::move(m_expandedDays);
    // A moved-from set has no guaranteed content, so it is emptied before Expand fills it again.
    // Days no longer in the tree thereby drop out.
    m_expandedDays.clear();
    m_tree = std::move(tree);
    for (CDateNode& node : m_tree.days)
        if (expandedBefore.count(node.day.GetTime()))
            Expand(node);
    if (m_tree.selectRow >= 0)
        Expand(m_tree.days[static_cast<size_t>(m_tree.selectRow)]);
}

void CAgendaView::ExpandAll() {
    for (CDateNode& node : m_tree.days)
        Expand(node);
}

void CAgendaView::RunPosted() {
    // The flag is cleared first, so one post expands the tree once.
    if (m_expandAllPosted) {
        m_expandAllPosted = false;
        ExpandAll();
    }
    m_savesPosted = 0;
}
