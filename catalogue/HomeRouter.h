#pragma once

#include "service/KVRVideoInfoModel.h"

#include <QString>

#include <memory>

namespace platform {
class ViewController;
}

// Where the home screen's taps lead. The screen decides what a tap means; the router opens
// it. Tests put a recording router in its place.
class HomeRouter
{
public:
    virtual ~HomeRouter() = default;

    // A title, through the rate gate.
    virtual void openTitle(platform::ViewController *opener, std::shared_ptr<KVRVideoInfoModel> model);
    // The topic list of a home ad.
    virtual void openTopic(platform::ViewController *opener, const QString &title, const QString &id);
    // The "more" lists of a section.
    virtual void openMoreAndMore(platform::ViewController *opener, const QString &title, const QString &id);
    virtual void openClassDetails(platform::ViewController *opener, const QString &title, const QString &id);
    // The search screen with the search box's text.
    virtual void openSearch(platform::ViewController *opener, const QString &text);
    // An outside address, handed to the system.
    virtual void openURL(const QString &address);
    // The categories tab of the tab shell.
    virtual void showCategoriesTab(platform::ViewController *opener);
    // Ends the application with status 0 (the user refused the disclaimer).
    virtual void quitApplication();
};
