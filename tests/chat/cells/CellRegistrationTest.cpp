// Every message cell of this folder is the class the start-up table names
// for its type: the registry hands out a cell that can be made.
#include "app/registry/ZarvoMessageManager.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/TextCellClass.h"
#include "chat/cells/text/SingleChatCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// A class name expected from the start-up table and the message type that should map to it.
struct Registration {
    const char* name;
    int32_t type;
};

// Makes gtest print a parameter by its class name.
void PrintTo(const Registration& r, std::ostream* os) { *os << r.name; }

class CellRegistration : public ::testing::TestWithParam<Registration> {};

TEST_P(CellRegistration, TheTypesClassIsTheDrawnCell) {
    const Registration& r = GetParam();
    // Each type must yield a drawable class with the expected name, and the cell it makes must
    // report the same Qt class name.
    const auto cls = MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(r.type));
    ASSERT_TRUE(cls) << r.name;
    EXPECT_EQ(cls->name(), r.name);
    std::unique_ptr<ZarvoMsgBaloonBaseCell> cell(cls->makeCell("Cell"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->metaObject()->className(), std::string(r.name));
}

// Types 101 and -1 both map to SingleChatTimestampCell, so the generated test names include the
// type to stay distinct.
INSTANTIATE_TEST_SUITE_P(
    StartUpTable, CellRegistration,
    ::testing::Values(Registration{"SingleChatImageCell", 3}, Registration{"SingleChatVoiceCell", 2},
                      Registration{"ZarvoFileCell", 5}, Registration{"SingleChatTimestampCell", 101},
                      Registration{"CardShareMsgCell", 256}, Registration{"ZarvoVideoMsgCell", 32},
                      Registration{"ZarvoSourceCodeCell", 64}, Registration{"BurnAfterReadMsgCell", 128},
                      Registration{"RedPackCell", 512}, Registration{"RedPackDescCell", 1024},
                      Registration{"AACollectionCell", 513}, Registration{"AACollectionDescCell", 1025},
                      Registration{"KX_ProductInfoCell", 4096}, Registration{"SingleChatTimestampCell", -1},
                      Registration{"ShockMsgCell", 10}),
    [](const ::testing::TestParamInfo<Registration>& info) {
        // A negative type is spelt out because a minus sign is not valid in a test name. For
        // example, {"SingleChatTimestampCell", -1} becomes SingleChatTimestampCell_minus1.
        return std::string(info.param.name) + "_" + (info.param.type < 0 ? "minus" + std::to_string(-info.param.type)
                                                                         : std::to_string(info.param.type));
    });

TEST(TextCellRegistration, TypeOneHasNoCellClassAndTheTextCellIsFoundByName) {
    // Type 1 has no registered class; the text cell is found through TextCellClass instead, and
    // what it makes must be a SingleChatCell.
    EXPECT_FALSE(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(1));
    const auto text = TextCellClass::current();
    ASSERT_TRUE(text);
    std::unique_ptr<ChatTextCell> cell(text->makeCell("Cell"));
    EXPECT_TRUE(dynamic_cast<SingleChatCell*>(cell.get()));
}

}  // namespace
