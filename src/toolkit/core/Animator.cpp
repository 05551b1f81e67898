/*
 * Runs animations as repeating and one-shot calls on the project clock through DelayedCalls. A
 * global map, keyed by an id counting up from 1, holds each animation's owner, timing, curve and
 * callbacks. A 60 Hz repeating call feeds eased progress to the step function. A one-shot call at
 * the exact duration ends the animation, as does the owner's destruction or finish/cancel. Every
 * path to the end goes through end(), which erases the entry first, so later ticks or repeated
 * calls find nothing and do nothing.
 */
#include "toolkit/core/Animator.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace toolkit {

namespace {

constexpr double kTick = 1.0 / 60.0;

struct Running {
    QPointer<QObject> owner;
    double start = 0;
    double duration = 0;
    Animator::Curve curve = Animator::Curve::Linear;
    std::function<void(double)> step;
    std::function<void(bool)> done;
    base::TimerId timer = 0;
    // timer is the repeating tick and last is the one-shot end call; end() cancels both.
    base::TimerId last = 0;
};

std::map<AnimationId, Running>& running() {
    static std::map<AnimationId, Running> r;
    return r;
}

AnimationId nextId = 1;

// Removes the animation before telling anyone, so a done callback may start
// a new one.
void end(AnimationId id, bool finished) {
    auto& all = running();
    auto it = all.find(id);
    if (it == all.end()) return;
    // The entry is moved out before the callbacks run, so they may start or end animations while
    // the map changes.
    Running r = std::move(it->second);
    all.erase(it);
    DelayedCalls::cancel(r.timer);
    DelayedCalls::cancel(r.last);
    // Only a finished animation with a living owner snaps to progress 1; a cancelled one stays at
    // its last step.
    if (finished && r.owner && r.step) r.step(1.0);
    if (r.done) r.done(finished && r.owner);
}

void tick(AnimationId id) {
    auto& all = running();
    auto it = all.find(id);
    if (it == all.end()) return;
    if (!it->second.owner) {
        end(id, false);
        return;
    }
    // Example: start 10.0, duration 0.5, now 10.25 gives t = 0.5; EaseInOut gives 2 × 0.25 = 0.5.
    const double t = (DelayedCalls::now() - it->second.start) / it->second.duration;
    if (t >= 1.0) return;  // the end call comes right after
    if (it->second.step) it->second.step(Animator::ease(it->second.curve, std::max(t, 0.0)));
}

}  // namespace

// Maps progress to eased progress after clamping it to 0..1. Example at t = 0.5: EaseIn gives
// 0.25, EaseOut gives 0.75, EaseInOut gives 0.5.
double Animator::ease(Curve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
        case Curve::Linear: return t;
        case Curve::EaseIn: return t * t;
        case Curve::EaseOut: return 1 - (1 - t) * (1 - t);
        case Curve::EaseInOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

AnimationId Animator::animate(QObject* owner, double duration, Curve curve,
                              std::function<void(double)> step,
                              std::function<void(bool)> done) {
    TK_REQUIRE_GUI_THREAD();
    const AnimationId id = nextId++;
    Running r;
    r.owner = owner;
    r.start = DelayedCalls::now();
    r.duration = duration;
    r.curve = curve;
    r.step = std::move(step);
    r.done = std::move(done);
    running().emplace(id, std::move(r));
    // With no owner or no duration there is nothing to tick. It ends at once, and is finished,
    // with step(1), only when an owner exists.
    if (!owner || duration <= 0) {
        end(id, owner != nullptr);
        return id;
    }
    // The owner's timers go with it; the animation ends unfinished.
    QObject::connect(owner, &QObject::destroyed, [id] { end(id, false); });
    running()[id].timer = DelayedCalls::every(owner, kTick, [id] { tick(id); });
    // The end falls exactly at the duration, not at the tick after it.
    running()[id].last = DelayedCalls::after(owner, duration, [id] { end(id, true); });
    return id;
}

AnimationId Animator::animateFrame(QWidget* widget, const QRectF& to, double duration,
                                   Curve curve, std::function<void(bool)> done) {
    // The start frame is read once here, so later steps interpolate from it and not from the
    // moving frame. Example: x from 0 to 100 at p = 0.25 sets x 25.
    const QRectF from = frame(widget);
    QPointer<QWidget> w(widget);
    return animate(
        widget, duration, curve,
        [w, from, to](double p) {
            if (!w) return;
            setFrame(w, QRectF(from.x() + (to.x() - from.x()) * p,
                               from.y() + (to.y() - from.y()) * p,
                               from.width() + (to.width() - from.width()) * p,
                               from.height() + (to.height() - from.height()) * p));
        },
        std::move(done));
}

void Animator::finish(AnimationId id) {
    end(id, true);
}

void Animator::cancel(AnimationId id) {
    end(id, false);
}

void Animator::cancelAll(QObject* owner) {
    // Ids are collected first because end() erases from the map that is being walked.
    std::vector<AnimationId> ids;
    for (auto& [id, r] : running())
        if (r.owner == owner) ids.push_back(id);
    for (auto id : ids) end(id, false);
}

bool Animator::isRunning(AnimationId id) {
    return running().count(id) > 0;
}

}  // namespace toolkit
