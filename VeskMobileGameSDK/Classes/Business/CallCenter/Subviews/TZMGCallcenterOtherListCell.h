// One row of the feedback query: a work order as a panel beside a grey line, with the question type's
// ribbon and dot, the time of day it was filed, the player's question and under it the status (while
// unanswered) or the first answer. The draw pass makes each part only when no view with its tag exists
// yet and places the parts again at every draw; the texts are set when a part is made, so another
// record shows once the owner has emptied the content view (the list screen does so on every reuse).
// Main thread.
#pragma once

#include "Business/CallCenter/Subviews/TZMGWorkOrderCell.h"

#include "Common/VeskText.h"

#include "defaults/UserDefaultsStore.h"
#include "ui/Button.h"

#include <memory>
#include <optional>
#include <string>

// The list screen's side of the cell's details action.
class TextDelegate
{
public:
    virtual ~TextDelegate() = default;
    virtual void clicBtn(const std::shared_ptr<host::ui::Button> &button,
                         const std::optional<host::ui::IndexPath> &indexPath) = 0;
};

class TZMGCallcenterOtherListCell : public TZMGWorkOrderCell
{
public:
    static constexpr int kPanelTag = 10000;
    static constexpr int kRibbonTag = 10001;
    static constexpr int kQuestionCaptionTag = 10002;
    static constexpr int kStatusCaptionTag = 10003;
    static constexpr int kDotTag = 10005;
    static constexpr int kTimeTag = 10006;
    static constexpr int kQuestionTag = 10008;
    static constexpr int kStatusTag = 10009;
    static constexpr int kSeparatorTag = 9988;
    static constexpr int kAnswerCaptionTag = 1003;
    static constexpr int kAnswerTag = 1002;

    static constexpr const char *kUnknownQuestion = "问题描述不详";
    // The user default holding the details title ("详细" or "收起").
    static constexpr const char *kTitleKey = "btntitle";

    // The cell and its content view are panel grey.
    static std::shared_ptr<TZMGCallcenterOtherListCell> initWithStyle(const std::string &reuseIdentifier);
    bool isKindOfClass(const std::string &className) const override;

    // Keeps the record without asking for a draw (the list screen asks itself); setModelData asks.
    void setModelDataOther(const std::shared_ptr<TZMGWorkOrderModel> &record) { m_record = record; }
    const std::shared_ptr<TZMGWorkOrderModel> &modelDataOther() const { return m_record; }

    // The file name of the question type's picture: kind 0 the dot, kind 1 the ribbon; "" for another
    // kind. A type outside 1-5 (and no record) takes the failure pictures.
    std::string getStatusImgNameWithType(int kind) const;
    // "未答复", "处理中" or "已答复" for states 0-2, "充值失败" for any other.
    std::string getStatusMessage() const;

    // Sends the delegate, if it is still there, the sender and the row.
    void detailsClick(const std::shared_ptr<host::ui::Button> &sender);

    // The panel's height of the latest draw plus 100 (100 before the first draw).
    float hieght() const;
    // The height of `text` in the system font of `fontSize` wrapped within 250 points (at most 300000);
    // 0 for an absent text.
    float cellHeight(const vesk::Text &text, float fontSize) const;

    // The entry the question comes from: entry 0 of the record's replies, or null when it has none (an
    // empty reply record before the first draw).
    const std::shared_ptr<TZMGWorkOrderReplysModel> &ply() const { return m_ply; }

    std::weak_ptr<TextDelegate> delegate;
    std::optional<host::ui::IndexPath> index;
    // Row + 10000 x section + 1000, given by the list screen: the details button's tag.
    int numtag = 0;
    // Set at every draw.
    bool ClickFlagOpen = false;
    // Set by the list screen when it asks for a page; not read here.
    bool refreshFLAG = false;
    std::shared_ptr<host::ui::View> BcellBackgroundImgView;
    // Prepared at every draw and placed nowhere (see drawRect).
    std::shared_ptr<host::ui::Button> detailsButtn;
    std::string buttnTitle;

protected:
    explicit TZMGCallcenterOtherListCell(const std::string &reuseIdentifier);
    void drawRect(const host::ui::Rect &rect) override;

private:
    // Steps that depend on the number of entries: the status line of an unanswered order, the
    // separator and the answer of an answered one.
    void placeStatus(host::ui::View &content, host::ui::View &panel);
    void placeAnswer(host::ui::View &panel, float questionHeight);
    void prepareDetailsButton(float questionHeight);

    std::shared_ptr<TZMGWorkOrderReplysModel> m_ply;
    host::UserDefaultsStore &m_accountDefaults;
};
