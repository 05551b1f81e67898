/*
 * Declares the bar's nested Relay, a QObject that implements every delegate interface used by the
 * bar's panels, voice recorder, audio player, media screens and alerts. Each call is forwarded to
 * the bar through a QPointer that becomes null when the bar is deleted. Every forwarder that needs
 * the bar checks that pointer first; with the bar gone it does nothing or returns a neutral value,
 * null or 0. The bar creates the relay lazily as a shared_ptr and hands raw pointers to the views
 * and screens.
 */
#pragma once
// The input bar's relay object; included only by the bar's own sources.
#include "input/bar/IMTextBar.h"
#include "base/Logger.h"
#include "input/bar/IMTextBarDelegate.h"
#include "input/dialogs/HistoryMsgListViewControllerDelegate.h"
#include "input/emoticons/ZBMessageManagerFaceViewDelegate.h"
#include "input/panels/IMTextBarExpandViewDelegate.h"
#include "input/panels/VoiceChatView.h"
#include "input/panels/VoiceChatViewDelegate.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"
#include "input/voice/VoiceOperatorDelegate.h"
#include "media/camera/CameraViewControllerDelegate.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"
#include "media/preview/UIImagePickerBrowserVC.h"
#include "media/preview/UIImagePickerBrowserVCDelegate.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/screens/NavigationController.h"

#include <QObject>
#include <QPointer>

// Receives the panels', the recorder's, the preview player's, the screens'
// and the alerts' calls for the bar (the recorder and the player hold their
// delegate weakly; alerts and screens that outlive the bar see the relay, a
// QObject, go with it).
struct IMTextBar::Relay : public QObject,
                         public VoiceChatViewDelegate,
                         public VoiceOperatorDelegate,
                         public RemoteAudioPlayerDelegate,
                         public IMTextBarExpandViewDelegate,
                         public ZBMessageManagerFaceViewDelegate,
                         public HistoryMsgListViewControllerDelegate,
                         public ZRPHImagePickerControllerDelegate,
                         public CameraViewControllerDelegate,
                         public UIImagePickerBrowserVCDelegate,
                         public toolkit::AlertViewDelegate {
    // The relay does not own the bar; the pointer only tracks whether the bar still exists.
    explicit Relay(IMTextBar* owner) : bar(owner) {}
    QPointer<IMTextBar> bar;

    void voiceChatViewRecordingAtStatus(VoiceChatView*, unsigned status) override
    {
        if (bar) bar->voiceChatViewRecordingAtStatus(status);
    }
    // With the bar gone, there is no player and the timeout is 0.
    RemoteAudioPlayer* playCurrentVoice() override { return bar ? bar->playCurrentVoice() : nullptr; }
    void stopCurrentVoice() override
    {
        if (bar) bar->stopCurrentVoice();
    }
    double getCurrentVoiceTimeout() override { return bar ? bar->getCurrentVoiceTimeout() : 0; }

    // Power goes to the bar's host delegate, not to the bar itself, and is dropped when the bar
    // has no delegate.
    void updateVoiceViewHeightWithPower(float power) override
    {
        if (!bar) return;
        if (auto* host = bar->delegate()) host->updateVoiceViewHeightInVCWithPower(power);
    }
    void voiceOperatorFinishedRecordWithFilepath(const std::optional<std::string>& path,
                                                 const std::optional<std::string>& name, double timeCount) override
    {
        // The path and the name may be empty optionals; they are passed through as they came.
        if (bar) bar->voiceOperatorFinished(path, name, timeCount);
    }
    void voiceOperatorFailedToRecord(const std::string& message) override
    {
        if (bar) bar->microphoneMissing(message);
    }

    // Of the player's events, only the end of playback matters here; it stops the voice view's
    // playing state.
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override
    {
        if (bar && bar->voiceChatView()) bar->voiceChatView()->stopPlayVoice();
    }
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int) override {}

    void textBarExpandViewForItemIndex(IMTextBarExpandView*, int itemType) override
    {
        if (bar) bar->expandViewItemChosen(itemType);
    }

    // Keyboard and tab events map name for name onto the bar's methods.
    void SendTheFaceStr(const std::string& faceStr, const std::string& packageId, bool isDelete) override
    {
        if (bar) bar->SendTheFaceStr(faceStr, packageId, isDelete);
    }
    void SendTheContent() override
    {
        if (bar) bar->SendTheContent();
    }
    void segmentBtnDidClickedAtIndex(int index) override
    {
        if (bar) bar->segmentBtnDidClickedAtIndex(index);
    }

    void HistoryMsgListViewControllerDidSelectedText(HistoryMsgListViewController*, const std::string& text) override
    {
        if (bar) bar->historyTextChosen(text);
    }

    // The album picker, the camera and the taken photo's preview (the
    // media layer's screens), each result on the main thread.
    void assetsPickerControllerDidFinishPickingAssets(ZRPHImagePickerController& picker,
                                                      const std::vector<PhotoAssetPtr>& assets) override
    {
        if (bar) bar->photosPicked(picker, assets);
    }
    void assetsPickerControllerDidFinishEditWithImage(ZRPHImagePickerController& picker, const QImage& image) override
    {
        if (bar) bar->pickedPhotoEdited(picker, image);
    }
    // A cancelled album pick is only logged.
    void assetsPickerControllerDidCancel(ZRPHImagePickerController&) override { BLOG(Info, "photo picker cancelled"); }
    void cameraViewCaontrollerDidFinishPickingMediaWithInfo(CameraViewController& camera,
                                                           const PickedMediaInfo& info) override
    {
        if (bar) bar->cameraTook(camera, info);
    }
    // A cancelled camera needs no action from the bar.
    void cameraViewCaontrollerDidCancel(CameraViewController&) override {}
    void imagePickerBrowserDidFinish(UIImagePickerBrowserVC& browser) override
    {
        if (bar) bar->takenPhotoConfirmed(browser);
    }
    void imagePickerBrowserDidCancel(UIImagePickerBrowserVC& browser) override
    {
        // Going back from the photo preview returns to the camera screen. It needs no bar, so it
        // works even after the bar has gone.
        if (browser.navigationController()) browser.navigationController()->popViewControllerAnimated(true);
    }

    void alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int buttonIndex) override
    {
        // Every alert that uses the relay lands in alertViewClicked, which itself ignores alerts
        // that are not IMAlertView.
        if (bar) bar->alertViewClicked(alert, buttonIndex);
    }
};

