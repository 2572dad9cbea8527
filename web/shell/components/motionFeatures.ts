// The animation features of the press button, fetched after the first paint in a chunk of
// their own; until they arrive the buttons work without the spring.
import { domAnimation } from "motion/react";

export default domAnimation;
