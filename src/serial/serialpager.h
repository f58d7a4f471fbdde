#pragma once

#include "serialpagerlink.h"

#include "notify/alphapage.h"

// The pager component on a serial line: what the program pages through.
class CSerialPager {
public:
    CSerialPager();
    ~CSerialPager();
    CSerialPager(const CSerialPager&) = delete;
    CSerialPager& operator=(const CSerialPager&) = delete;

    CAlphaPage& Pager() { return m_pager; }

private:
    CSerialPagerLink m_link;
    CAlphaPage m_pager{m_link};
};
