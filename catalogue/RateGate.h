#pragma once

#include "service/KVRVideoInfoModel.h"
#include "service/ReplyValue.h"

#include <memory>

namespace platform {
class ViewController;
}

// The rule every list applies before it opens a tapped title: a title shared as "1" opens
// only after the user has been sent once to the application's store page.
class RateGate
{
public:
    enum class Outcome {
        OpenTitle, // push the title page at once
        RateFirst, // push the rate-the-app screen, which opens the title page on return
        Nothing, // the tap opens nothing
    };

    // The decision from the title's "Share", the stored "CommentUrl" and the stored
    // "isEvaluation" (an absent flag counts as "0", not yet sent to the store page).
    //   Share absent, "" or "0"          -> OpenTitle
    //   Share "1", CommentUrl absent/""  -> OpenTitle
    //   Share "1", isEvaluation "0"      -> RateFirst
    //   Share "1", any other isEvaluation -> OpenTitle
    //   any other Share (" 1", "2", ...) -> Nothing
    static Outcome decide(const OptionalText &share, const OptionalText &commentUrl, const OptionalText &isEvaluation);

    // Opens the title from a list screen: decides on the title's "Share", stores "isEvaluation"
    // = "0" when the rate-the-app screen needs it and the flag is absent, and pushes the title
    // page or the rate-the-app screen (animated, either with the title) on the opener's
    // navigation stack. Returns what it did; without an opener or a navigation stack nothing is
    // pushed.
    static Outcome openTitle(platform::ViewController *opener, std::shared_ptr<KVRVideoInfoModel> model);
};
