#include "EditorTestSupport.h"

#include <thread>

// The host changes the switches on the message thread (a generic editor) and on its own threads
// (automation); the pictures follow either way.
TEST_F (EditorFixture, SwitchPicturesFollowHostChangesFromAnyThread)
{
    openEditor();

    struct Case { const char* parameterId; const char* buttonId; const char* on; int onSize; const char* off; int offSize; };

    const Case cases[]
    {
        { "bypass", "bypassButton", BinaryData::bypassred_png, BinaryData::bypassred_pngSize,
                                    BinaryData::bypasswhite_png, BinaryData::bypasswhite_pngSize },
        { "sync", "syncButton", BinaryData::syncred_png, BinaryData::syncred_pngSize,
                                BinaryData::syncwhite_png, BinaryData::syncwhite_pngSize },
    };

    for (const auto& c : cases)
    {
        setParameter (c.parameterId, 1.0f);   // the host's generic editor, on the message thread
        EXPECT_EQ (button (c.buttonId).getNormalImage(), cachedImage (c.on, c.onSize)) << c.parameterId;

        std::thread automation ([this, &c] { setParameter (c.parameterId, 0.0f); });
        automation.join();
        pumpMessages();
        EXPECT_EQ (button (c.buttonId).getNormalImage(), cachedImage (c.off, c.offSize)) << c.parameterId;
    }
}
