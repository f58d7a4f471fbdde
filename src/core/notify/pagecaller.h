#pragma once

// The page status window as the scheduler sees it. The outer layer creates the window and sets
// it as the application's page caller; after a tick the scheduler asks it to start a call when
// pages are queued and no call runs.
class CPageCaller {
public:
    virtual ~CPageCaller() = default;
    // Shows the window and begins a call for the pages of the application's page queue.
    virtual void StartCall() = 0;
};
