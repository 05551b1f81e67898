/*
 * Implements the base screen: a white background on load, and removal of its notification
 * observers both when popped and when destroyed; popping also marks the screen popped and cancels
 * its delayed calls.
 */
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"

#include "base/NotificationCenter.h"

ZarvoViewController::ZarvoViewController(QWidget* parent) : toolkit::ViewController(parent) {}

ZarvoViewController::~ZarvoViewController() {
    // Observers are dropped here too, for a screen destroyed without ever being popped.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void ZarvoViewController::viewDidLoad() { toolkit::setBackgroundColor(this, Qt::white); }

void ZarvoViewController::selfPopedViewController() {
    popped_ = true;
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    toolkit::DelayedCalls::cancelAll(this);
}
