#pragma once
// A chat screen for the cell tests: it stacks message rows as the chat
// screens do (the registry's cell class for each type, the text cell for
// type 1 and for types without a drawn class, row heights from the
// classes), answers every delegate a cell asks for and records what the
// cells asked. It reads and unwraps burn-after-read messages and stores
// their destruction as the chat screens do.
#include "app/navigation/ZarvoViewController.h"
#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/SingleChatImageCellDelegate.h"
#include "chat/base/SingleChatVoiceCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class CellHostScreen : public ZarvoViewController,
                       public toolkit::TableViewDataSource,
                       public toolkit::TableViewDelegate,
                       public ZarvoMsgBaloonBaseCellDelegate,
                       public SingleChatCellDelegate,
                       public SingleChatVoiceCellDelegate,
                       public SingleChatImageCellDelegate {
    Q_OBJECT
public:
    struct PlayCall {
        std::optional<std::string> messageId;
        std::string filePath;
        std::string fileName;
        std::string voiceUrl;
    };

    CellHostScreen(std::string jid, int32_t chatType, QWidget* parent = nullptr);
    ~CellHostScreen() override;

    void setMessages(std::vector<MessagePtr> messages);
    const std::vector<MessagePtr>& messages() const { return rows_; }
    toolkit::TableView* table() const { return table_; }
    // The cell of a row (shown rows only), as its class.
    template <class Cell>
    Cell* cellAt(int row) const {
        return dynamic_cast<Cell*>(table_->cellForRowAtIndexPath(toolkit::IndexPath{0, row}));
    }
    double rowHeight(int row) const;

    // ZarvoMsgBaloonBaseCellDelegate and SingleChatCellDelegate
    void processEvent(int32_t event, const MessagePtr& message) override;
    uint32_t getColorHex(const std::string& displayName) override;
    void updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) override;
    void refreshTableViewCell(toolkit::TableViewCell* cell) override;
    void browserMessage(const MessagePtr& message, const TextCellCachePtr& cache) override;
    void refreshCellForMsg(const MessagePtr& message) override;
    // SingleChatVoiceCellDelegate
    bool playingVoiceWithMsgId(const std::string& messageId) override;
    void playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId,
                                        const std::string& filePath) override;
    void playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                   const std::string& fileName, const std::string& voiceUrl) override;
    int playCurrentTime() override { return 0; }
    double getCurrentDownloadProgress() override { return 1; }
    // SingleChatImageCellDelegate
    void openBigPhotoUrl(const std::string& url, const QRectF& fromRect) override;

    // toolkit::TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

    // What the cells asked.
    std::vector<std::pair<int32_t, MessagePtr>> events;
    std::vector<MessagePtr> browsed;
    std::vector<MessagePtr> refreshedMessages;
    std::vector<std::string> bigPhotoUrls;
    std::vector<PlayCall> playCalls;
    std::optional<std::string> playing;
    int textCacheUpdates = 0;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void onBurnDestruction(const MessagePtr& message);

    std::string jid_;
    int32_t chatType_;
    std::vector<MessagePtr> rows_;
    std::map<std::string, TextCellCachePtr> textCaches_;
    toolkit::TableView* table_ = nullptr;
};
