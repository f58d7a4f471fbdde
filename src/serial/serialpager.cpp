/*
 * Points the link at the pager's session while both members live.
 */
#include "serialpager.h"

CSerialPager::CSerialPager() {
    m_link.SetSession(&m_pager.Session());
}

CSerialPager::~CSerialPager() {
    m_link.SetSession(nullptr);
}
