// The front end's and the hub's camera views.
#include "levelviews.h"

FrontEndView *TheFrontEndView;
HubView *TheHubView;

FrontEndView::FrontEndView() {
    TheFrontEndView = this;
}

FrontEndView::~FrontEndView() {
    if (TheFrontEndView == this)
        TheFrontEndView = nullptr;
}

HubView::HubView() {
    TheHubView = this;
}

HubView::~HubView() {
    if (TheHubView == this)
        TheHubView = nullptr;
}
